/*
 * Assembles JSON replies by joining bytes around the arguments, so results nest, as in
 * envelope(irItem("1") + "," + notice("2")).
 */
#include "feed_replies.h"

namespace tickora::test {

QByteArray envelope(const QByteArray& items)
{
    return "{\"ok\": true, \"items\": [" + items + "]}";
}

QByteArray irItem(const QByteArray& id, const QByteArray& title)
{
    // Arguments go in unescaped, so a quote or backslash in one must arrive already escaped for
    // JSON.
    return "{\"id\": \"" + id + "\", \"code\": \"7203.T\", \"title\": \"" + title +
           "\", \"importance_score\": 96.5, \"body\": \"B\"}";
}

QByteArray notice(const QByteArray& id, const QByteArray& type)
{
    return "{\"id\": \"" + id + "\", \"type\": \"" + type + "\", \"title\": \"N" + id + "\"}";
}

} // namespace tickora::test
