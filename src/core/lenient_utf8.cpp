#include "core/lenient_utf8.h"

#include <QChar>

namespace tickora::core {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

void appendCodePoint(QString& out, char32_t cp)
{
    if (cp < 0x10000) {
        out.append(QChar(char16_t(cp)));
    } else {
        out.append(QChar(QChar::highSurrogate(cp)));
        out.append(QChar(QChar::lowSurrogate(cp)));
    }
}

} // namespace

QString decodeUtf8Lenient(std::string_view bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    QString out;
    out.reserve(qsizetype(n));
    size_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            out.append(QChar(char16_t(c)));
            ++i;
            continue;
        }
        // Length of the sequence this byte starts, and the range its second
        // byte must lie in to rule out overlong forms, surrogates and code
        // points above U+10FFFF.
        int extra = 0;
        unsigned char lo = 0x80, hi = 0xBF;
        char32_t cp = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
            if (c == 0xE0)
                lo = 0xA0;
            else if (c == 0xED)
                hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
            if (c == 0xF0)
                lo = 0x90;
            else if (c == 0xF4)
                hi = 0x8F;
        } else {
            out.append(QChar(kReplacement));
            ++i;
            continue;
        }
        // Take continuation bytes while they fit; a break ends the maximal
        // subpart, which becomes one U+FFFD, and decoding resumes at the
        // byte that broke it.
        int taken = 0;
        while (taken < extra && i + 1 + size_t(taken) < n) {
            const unsigned char b = p[i + 1 + size_t(taken)];
            const unsigned char low = taken == 0 ? lo : 0x80;
            const unsigned char high = taken == 0 ? hi : 0xBF;
            if (b < low || b > high)
                break;
            cp = (cp << 6) | (b & 0x3F);
            ++taken;
        }
        if (taken == extra)
            appendCodePoint(out, cp);
        else
            out.append(QChar(kReplacement));
        i += 1 + size_t(taken);
    }
    return out;
}

} // namespace tickora::core
