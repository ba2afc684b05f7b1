/*
 * Builds the balloon texts for IR and news items by joining the parts each item has.
 */
#include "alerts/announcement.h"

#include "core/number_format.h"
#include "core/text.h"

namespace tickora::alerts {

QString irBalloonText(const market::IrItem& item, const QString& name, bool watched)
{
    QString text;
    if (!item.code.isEmpty())
        text += item.code + (name.isEmpty() ? QStringLiteral(" ") : u' ' + name + u'｜');
    // The mark follows the code part, so a watched item without a name reads "7203 ★ title".
    if (watched)
        text += kWatchedMark;
    text += item.title;
    // The score is optional, so its presence is tested before it is dereferenced.
    if (item.score && core::readNumber(*item.score))
        text += QStringLiteral("｜") + core::formatPrice(*item.score) + QStringLiteral("点");
    if (!item.body.isEmpty())
        text += u'\n' + core::leftCodePoints(item.body, kIrBalloonBodyChars);
    return text;
}

QString newsBalloonText(const market::NewsItem& item)
{
    const QString& second = item.body.isEmpty() ? item.label : item.body;
    return item.title + u'\n' + core::leftCodePoints(second, kNewsBalloonBodyChars);
}

} // namespace tickora::alerts
