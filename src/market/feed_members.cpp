/*
 * Looks up members of raw feed items as text and joins texts into item IDs.
 */
#include "market/feed_members.h"

#include "core/json_text.h"

namespace tickora::market {

using core::Json;

const Json* memberOf(const Json& item, const char* name)
{
    return core::member(item, name);
}

QString firstText(const Json& item, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        const Json* member = memberOf(item, name);
        // A present member without a value does not end the search, so a later name can still
        // supply the text.
        if (member && core::hasValue(*member))
            return core::jsonText(*member);
    }
    return QString();
}

QString joinedId(std::initializer_list<QString> parts)
{
    qsizetype length = qsizetype(parts.size()) - 1;
    for (const QString& part : parts)
        length += part.size();
    QString joined;
    joined.reserve(length);
    bool first = true;
    bool onlySeparators = true;
    for (const QString& part : parts) {
        if (!first)
            joined.append(u'|');
        first = false;
        joined.append(part);
        for (const QChar c : part) {
            // A part made only of "|" counts as separators too: "", "|" and "" join to "|||",
            // which gives the empty text.
            if (c != u'|') {
                onlySeparators = false;
                break;
            }
        }
    }
    return onlySeparators ? QString() : joined;
}

} // namespace tickora::market
