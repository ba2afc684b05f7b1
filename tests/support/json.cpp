/*
 * Turns test text into a JSON value, ending the run through qFatal with the reader's error before
 * an absent value could be dereferenced.
 */
#include "json.h"

#include <QtGlobal>

namespace tickora::test {

core::Json parsed(const QByteArray& text)
{
    const core::JsonRead read = core::readJson(text);
    if (!read.ok())
        qFatal("bad test JSON %s: %s", text.constData(), qPrintable(read.error));
    return *read.value;
}

} // namespace tickora::test
