#include "core/json_reader.h"

#include <QStringDecoder>
#include <QVarLengthArray>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace tickora::core {

qsizetype firstInvalidUtf8(std::string_view bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra = 0;
        unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c == 0xE0) {
            extra = 2;
            lo = 0xA0;
        } else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) {
            extra = 2;
        } else if (c == 0xED) {
            extra = 2;
            hi = 0x9F;
        } else if (c == 0xF0) {
            extra = 3;
            lo = 0x90;
        } else if (c >= 0xF1 && c <= 0xF3) {
            extra = 3;
        } else if (c == 0xF4) {
            extra = 3;
            hi = 0x8F;
        } else {
            return qsizetype(i);
        }
        if (n - i <= size_t(extra))
            return qsizetype(i);
        if (p[i + 1] < lo || p[i + 1] > hi)
            return qsizetype(i);
        for (int k = 2; k <= extra; ++k) {
            if (p[i + size_t(k)] < 0x80 || p[i + size_t(k)] > 0xBF)
                return qsizetype(i);
        }
        i += size_t(extra) + 1;
    }
    return -1;
}

namespace {

// A number token whose value the JSON library would get wrong: one beyond
// the double range (the library refuses the whole text) or an integer
// written as -0 (the library reads it as plain 0).
struct SpecialNumber {
    size_t ordinal; // index among all number values, in document order
    double value;
};

bool isJsonNumberToken(std::string_view t)
{
    size_t i = 0;
    const auto digits = [&] {
        const size_t from = i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9')
            ++i;
        return i > from;
    };
    if (i < t.size() && t[i] == '-')
        ++i;
    if (i < t.size() && t[i] == '0') {
        ++i;
    } else if (!digits()) {
        return false;
    }
    if (i < t.size() && t[i] == '.') {
        ++i;
        if (!digits())
            return false;
    }
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            ++i;
        if (!digits())
            return false;
    }
    return i == t.size();
}

// For a valid number token: +1 or -1 when its value lies beyond the double
// range, 0 otherwise. Locale-independent, unlike strtod.
int overflowSign(std::string_view token)
{
    double value = 0;
    const auto [ptr, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
    (void)ptr;
    if (ec != std::errc::result_out_of_range)
        return 0;
    // Out of range is overflow or underflow: tell them apart by the decimal
    // magnitude of the first non-zero digit.
    const bool negative = token.front() == '-';
    long long magnitude = 0; // power of ten just above the first non-zero digit
    bool seenNonZero = false;
    bool inFraction = false;
    size_t i = negative ? 1 : 0;
    for (; i < token.size() && token[i] != 'e' && token[i] != 'E'; ++i) {
        const char c = token[i];
        if (c == '.') {
            inFraction = true;
        } else if (!seenNonZero) {
            if (c != '0') {
                seenNonZero = true;
                if (!inFraction)
                    magnitude = 1;
            } else if (inFraction) {
                --magnitude;
            }
        } else if (!inFraction) {
            ++magnitude;
        }
    }
    long long exponent = 0;
    if (i < token.size()) {
        ++i;
        bool negativeExponent = false;
        if (token[i] == '+' || token[i] == '-')
            negativeExponent = token[i++] == '-';
        for (; i < token.size(); ++i)
            exponent = std::min(exponent * 10 + (token[i] - '0'), 1000000000LL);
        if (negativeExponent)
            exponent = -exponent;
    }
    if (!seenNonZero || magnitude + exponent <= 0)
        return 0;
    return negative ? -1 : 1;
}

// The position just past the quotation mark that closes the string whose
// contents start at `from`, or the end of the text. A quotation mark is
// escaped when an odd number of reverse solidi stand right before it, which
// is where stepping over "\\x" pairs one by one would find it too; the
// search for quotation marks goes at memchr's speed.
size_t stringEnd(std::string_view text, size_t from)
{
    const char* const data = text.data();
    size_t at = from;
    while (at < text.size()) {
        const void* quote = std::memchr(data + at, '"', text.size() - at);
        if (quote == nullptr)
            break;
        const size_t q = size_t(static_cast<const char*>(quote) - data);
        size_t backslashes = 0;
        while (q - backslashes > from && data[q - backslashes - 1] == '\\')
            ++backslashes;
        if (backslashes % 2 == 0)
            return q + 1;
        at = q + 1;
    }
    return text.size();
}

// One pass over the text outside strings: checks the nesting depth and
// finds the special number tokens. Syntax is left to the library; this pass
// only has to agree with it on texts it accepts. Overflowing tokens are
// written as 0 into `patched` (which stays empty when nothing overflows),
// so the library accepts the text and the callback sets the value back.
bool scanText(std::string_view text, std::vector<SpecialNumber>& special, std::string& patched,
              QString& error)
{
    int depth = 0;
    size_t ordinal = 0;
    size_t copied = 0; // end of the part of `text` already in `patched`
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const char c = text[i];
        if (c == '"') {
            i = stringEnd(text, i + 1);
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth) {
                error = QStringLiteral("JSON nesting deeper than %1 levels").arg(kMaxJsonDepth);
                return false;
            }
            ++i;
        } else if (c == ']' || c == '}') {
            --depth;
            ++i;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            const size_t start = i;
            ++i;
            while (i < n && std::strchr("0123456789.eE+-", text[i]) != nullptr && text[i] != 0)
                ++i;
            const std::string_view token = text.substr(start, i - start);
            if (isJsonNumberToken(token)) {
                if (token == "-0") {
                    special.push_back({ordinal, -0.0});
                } else {
                    if (const int sign = overflowSign(token)) {
                        special.push_back({ordinal, sign * HUGE_VAL});
                        patched.append(text.substr(copied, start - copied));
                        patched.push_back('0');
                        copied = i;
                    }
                }
            }
            ++ordinal;
        } else {
            ++i;
        }
    }
    if (copied > 0)
        patched.append(text.substr(copied));
    return true;
}

QString describe(const nlohmann::json::exception& e)
{
    // The library prefixes its messages with "[json.exception.<kind>.<id>] ".
    QString what = QString::fromUtf8(e.what());
    const qsizetype close = what.indexOf(QLatin1String("] "));
    if (what.startsWith(QLatin1Char('[')) && close > 0)
        what = what.mid(close + 2);
    return what;
}

} // namespace

namespace {

// Checks that come before the JSON grammar: byte-order mark, NUL, depth and
// the special numbers.
//
// UTF-8 is checked only once a text has been refused (see refused()): the
// library checks every byte of a string against the same rules as
// firstInvalidUtf8, and takes no other byte above 0x7F, so a text it
// accepts is well-formed, and a separate pass over every accepted reply
// would find nothing.
bool precheck(std::string_view bytes, std::vector<SpecialNumber>& special, std::string& patched,
              QString& error)
{
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        error = QStringLiteral("JSON text begins with a byte-order mark");
        return false;
    }
    // A raw NUL is never part of a JSON text: only space, tab, LF and CR may
    // stand between tokens, and no control character may stand raw inside a
    // string. The library takes a NUL for the end of its input, so without
    // this "123\0junk" would read as 123.
    if (const size_t nul = bytes.find('\0'); nul != std::string_view::npos) {
        error = QStringLiteral("NUL byte at byte %1").arg(nul);
        return false;
    }
    return scanText(bytes, special, patched, error);
}

// A refused text fails with its first invalid UTF-8 byte, wherever that
// stands, before any other reason: UTF-8 is the first thing a text must be.
bool refused(std::string_view bytes, QString& error)
{
    const qsizetype bad = firstInvalidUtf8(bytes);
    if (bad >= 0)
        error = QStringLiteral("invalid UTF-8 at byte %1").arg(bad);
    return false;
}

// Hands every event on, with the special numbers set back to their values.
class RestoringSax final : public nlohmann::json_sax<Json> {
public:
    RestoringSax(nlohmann::json_sax<Json>& inner, const std::vector<SpecialNumber>& special)
        : m_inner(inner), m_special(special)
    {
    }

    bool null() override { return m_inner.null(); }
    bool boolean(bool v) override { return m_inner.boolean(v); }
    bool number_integer(number_integer_t v) override
    {
        double special = 0;
        return takeSpecial(special) ? m_inner.number_float(special, {}) : m_inner.number_integer(v);
    }
    bool number_unsigned(number_unsigned_t v) override
    {
        double special = 0;
        return takeSpecial(special) ? m_inner.number_float(special, {})
                                    : m_inner.number_unsigned(v);
    }
    bool number_float(number_float_t v, const string_t& s) override
    {
        double special = 0;
        return takeSpecial(special) ? m_inner.number_float(special, {})
                                    : m_inner.number_float(v, s);
    }
    bool string(string_t& v) override { return m_inner.string(v); }
    bool binary(binary_t& v) override { return m_inner.binary(v); }
    bool start_object(std::size_t n) override { return m_inner.start_object(n); }
    bool key(string_t& v) override { return m_inner.key(v); }
    bool end_object() override { return m_inner.end_object(); }
    bool start_array(std::size_t n) override { return m_inner.start_array(n); }
    bool end_array() override { return m_inner.end_array(); }
    bool parse_error(std::size_t position, const std::string& token,
                     const nlohmann::detail::exception& e) override
    {
        error = describe(e);
        return m_inner.parse_error(position, token, e);
    }

    QString error;

private:
    bool takeSpecial(double& value)
    {
        const bool hit = m_next < m_special.size() && m_special[m_next].ordinal == m_ordinal;
        if (hit)
            value = m_special[m_next++].value;
        ++m_ordinal;
        return hit;
    }

    nlohmann::json_sax<Json>& m_inner;
    const std::vector<SpecialNumber>& m_special;
    size_t m_ordinal = 0;
    size_t m_next = 0;
};

} // namespace

bool readJsonSax(std::string_view bytes, nlohmann::json_sax<Json>& handler, QString& error)
{
    std::vector<SpecialNumber> special;
    std::string patched;
    if (!precheck(bytes, special, patched, error))
        return refused(bytes, error);
    RestoringSax restoring(handler, special);
    const std::string_view text = patched.empty() ? bytes : std::string_view(patched);
    if (Json::sax_parse(text.begin(), text.end(), &restoring))
        return true;
    error = restoring.error;
    return refused(bytes, error);
}

JsonRead readJson(std::string_view bytes)
{
    JsonRead out;
    std::vector<SpecialNumber> special;
    std::string patched;
    if (!precheck(bytes, special, patched, out.error)) {
        refused(bytes, out.error);
        return out;
    }
    try {
        if (special.empty()) {
            out.value = Json::parse(bytes.begin(), bytes.end());
        } else {
            size_t ordinal = 0;
            size_t next = 0;
            Json::parser_callback_t restore = [&](int, Json::parse_event_t event, Json& parsed) {
                if (event == Json::parse_event_t::value && parsed.is_number()) {
                    if (next < special.size() && special[next].ordinal == ordinal) {
                        parsed = special[next].value;
                        ++next;
                    }
                    ++ordinal;
                }
                return true;
            };
            if (patched.empty())
                out.value = Json::parse(bytes.begin(), bytes.end(), restore);
            else
                out.value = Json::parse(patched, restore);
        }
    } catch (const Json::exception& e) {
        out.value.reset();
        out.error = describe(e);
        refused(bytes, out.error);
    }
    return out;
}

QString toQString(const std::string& s)
{
    const QByteArrayView utf8(s.data(), qsizetype(s.size()));
    if (utf8.isEmpty())
        return QString::fromUtf8(utf8);
    // QString::fromUtf8 allocates one UTF-16 unit per byte and keeps all of
    // them: three times what Japanese text needs, for as long as the text
    // lives. The text is decoded on the stack and copied at its length.
    // The decoder keeps a leading U+FEFF, which belongs to the value.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    QVarLengthArray<QChar, 256> buffer(decoder.requiredSpace(utf8.size()));
    const QChar* end = decoder.appendToBuffer(buffer.data(), utf8);
    return QString(buffer.constData(), qsizetype(end - buffer.constData()));
}

} // namespace tickora::core
