#pragma once

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <cstdlib>

// A property that every input must keep. A broken one prints what broke and
// aborts, which libFuzzer records as a crash together with the input, and
// which fails the corpus replay.
#define FUZZ_CHECK(cond)                                                                           \
    do {                                                                                           \
        if (!(cond))                                                                               \
            ::fuzzsupport::fail(#cond, __FILE__, __LINE__, QString());                             \
    } while (0)

// The same, with a text that shows the values involved.
#define FUZZ_CHECK_MSG(cond, detail)                                                               \
    do {                                                                                           \
        if (!(cond))                                                                               \
            ::fuzzsupport::fail(#cond, __FILE__, __LINE__, (detail));                              \
    } while (0)

namespace fuzzsupport {

[[noreturn]] inline void fail(const char* what, const char* file, int line, const QString& detail)
{
    std::fprintf(stderr, "%s:%d: property broken: %s\n", file, line, what);
    if (!detail.isEmpty())
        std::fprintf(stderr, "  %s\n", detail.toUtf8().constData());
    std::fflush(stderr);
    std::abort();
}

// Printable form of a text for the messages above.
inline QString shown(const QString& s)
{
    return QLatin1Char('"') + s + QLatin1Char('"');
}

} // namespace fuzzsupport
