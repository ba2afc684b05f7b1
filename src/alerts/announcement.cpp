#include "alerts/announcement.h"

#include "core/number_format.h"
#include "core/text.h"

namespace tickora::alerts {

QString irBalloonText(const market::IrItem& item)
{
    QString text;
    if (!item.code.isEmpty())
        text += item.code + u' ';
    text += item.title;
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
