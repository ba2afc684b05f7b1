/*
 * Classifies white space and measures, cuts and checks QString text, which is stored as UTF-16
 * units. Removing and trimming both rest on isWhitespace and test one unit at a time. Counting and
 * cutting step over a surrogate pair as one character, so the two agree on positions and a cut
 * never splits a pair.
 */
#include "core/text.h"

#include <QStringView>

namespace tickora::core {

bool isWhitespace(char32_t c)
{
    // ASCII is settled first: 0x0E to 0x1B fail both ranges here, and 0x21 to 0x84 leave at the
    // next test.
    if (c <= 0x20)
        return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20);
    if (c < 0x85)
        return false;
    return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

QString removeWhitespace(const QString& s)
{
    QString out;
    out.reserve(s.size());
    const QChar* p = s.constData();
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        // Every white space character lies in the BMP, so a surrogate is
        // never one and is copied as it is.
        if (!isWhitespace(p[i].unicode()))
            out.append(p[i]);
    }
    return out;
}

QString trimWhitespace(const QString& s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && isWhitespace(s.at(begin).unicode()))
        ++begin;
    while (end > begin && isWhitespace(s.at(end - 1).unicode()))
        --end;
    return (begin == 0 && end == s.size()) ? s : s.mid(begin, end - begin);
}

qsizetype codePointLength(const QString& s)
{
    qsizetype count = 0;
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i, ++count) {
        // The pair's second unit is skipped, so "A" plus one emoji is three units but counts 2. A
        // lone surrogate counts as one.
        if (s.at(i).isHighSurrogate() && i + 1 < n && s.at(i + 1).isLowSurrogate())
            ++i;
    }
    return count;
}

QString leftCodePoints(const QString& s, qsizetype count)
{
    qsizetype i = 0;
    const qsizetype n = s.size();
    // A zero or negative count takes nothing; one past the end gives the whole text.
    for (qsizetype taken = 0; i < n && taken < count; ++taken) {
        if (s.at(i).isHighSurrogate() && i + 1 < n && s.at(i + 1).isLowSurrogate())
            i += 2;
        else
            ++i;
    }
    return i == n ? s : s.left(i);
}

bool isWellFormedUtf16(const QString& s)
{
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = s.at(i);
        if (c.isHighSurrogate()) {
            if (i + 1 >= n || !s.at(i + 1).isLowSurrogate())
                return false;
            // Steps past the low half, which the next pass would otherwise reject as unpaired.
            ++i;
        } else if (c.isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

} // namespace tickora::core
