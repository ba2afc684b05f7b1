/*
 * Turns the raw JSON items of a feed envelope into IrItem values and composes the balloon text for
 * one. irItemsFromEnvelope walks the items in order and passes each through normalizeIrItem, which
 * takes the ID from irId; an item left without an ID is dropped. The score stays raw JSON in the
 * item, so irBalloonText reads it as a number again before showing it.
 */
#include "alerts/ir_item.h"

#include "alerts/feed_members.h"
#include "core/json_text.h"
#include "core/number_format.h"
#include "core/text.h"

namespace tickora::alerts {

using core::Json;

QString irId(const Json& raw)
{
    if (!raw.is_object())
        return QString();
    const QString given = firstText(raw, {"id", "ir_id", "key"});
    if (!given.isEmpty())
        return given;
    // Only these four raw members make the ID, untouched: no fallbacks and
    // the code keeps its ".T", so the ID stays what earlier runs stored.
    return joinedId({firstText(raw, {"code"}), firstText(raw, {"title"}),
                     firstText(raw, {"published_at"}), firstText(raw, {"url"})});
}

std::optional<IrItem> normalizeIrItem(const Json& raw)
{
    if (!raw.is_object())
        return std::nullopt;

    IrItem item;
    item.id = irId(raw);
    item.title = firstText(raw, {"title", "headline", "subject"});
    if (item.title.isEmpty())
        item.title = QStringLiteral("重要IR");
    item.body = firstText(raw, {"body", "summary", "description"});
    item.url = firstText(raw, {"url", "link"});

    const Json* importance = memberOf(raw, "importance_score");
    QString priority = firstText(raw, {"priority"});
    // A given priority wins. Otherwise importance_score alone decides: 95 gives "high", 94.9 or an
    // unreadable value "normal"; the plain score member plays no part.
    if (priority.isEmpty()) {
        const std::optional<double> score =
            importance ? core::readNumber(*importance) : std::nullopt;
        priority = (score && *score >= 95) ? QStringLiteral("high") : QStringLiteral("normal");
    }
    item.priority = priority.toLower();

    item.publishedAt = firstText(raw, {"published_at", "publishedAt", "time", "datetime"});
    item.code = firstText(raw, {"code", "symbol"});
    // Takes out every ".T", not just a trailing one: "7203.T" becomes "7203", while a lower-case
    // ".t" stays.
    item.code.remove(QStringLiteral(".T"), Qt::CaseSensitive);

    // Once importance_score is found it is kept even if it holds no number; score is not tried
    // then.
    if (importance)
        item.score = *importance;
    else if (const Json* score = memberOf(raw, "score"))
        item.score = *score;
    return item;
}

QList<IrItem> irItemsFromEnvelope(const Json& envelope, bool fallback)
{
    QList<IrItem> items;
    const Json* raws = memberOf(envelope, "items");
    if (!raws || !raws->is_array())
        return items;
    for (const Json& raw : *raws) {
        if (fallback) {
            const Json* type = memberOf(raw, "type");
            // The is_string() test must come before get_ref, which throws on another JSON type.
            // The match is case-sensitive.
            if (!type || !type->is_string() ||
                type->get_ref<const std::string&>() != "important_ir")
                continue;
        }
        std::optional<IrItem> item = normalizeIrItem(raw);
        if (item && !item->id.isEmpty())
            items.append(std::move(*item));
    }
    return items;
}

QString irBalloonText(const IrItem& item)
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

} // namespace tickora::alerts
