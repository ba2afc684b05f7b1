#pragma once

#include <QByteArray>

namespace tickora::test {

// Feed replies as the service writes them: an accepted envelope around
// `items` (a comma-separated list), an IR item of 7203 with a score and a
// body, and a news item of `type`.
QByteArray envelope(const QByteArray& items);
QByteArray irItem(const QByteArray& id, const QByteArray& title = "T");
QByteArray notice(const QByteArray& id, const QByteArray& type = "update");

} // namespace tickora::test
