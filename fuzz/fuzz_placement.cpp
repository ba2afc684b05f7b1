// Stored window coordinates: settings values that anyone can edit, of any
// type the settings store can hand back.

#include "fuzz_check.h"
#include "shell/window/placement_rules.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>

namespace shell = tickora::shell;

namespace {

// Every 32-bit int is exact as a double, so range checks against these limits don't round at the
// edges.
constexpr double kIntMin = std::numeric_limits<int>::min();
constexpr double kIntMax = std::numeric_limits<int>::max();

// The value a text of ASCII digits with an optional sign spells, when it is
// one and fits an int.
std::optional<int> spelled(const QString& text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        negative = text.at(i++) == QLatin1Char('-');
    // An empty text or a lone sign spells no number; without this test "+" would come out as 0.
    if (i == text.size())
        return std::nullopt;
    long long value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
        // Stopping above 2^32 keeps the next multiplication by ten far from overflow, however long
        // the text is, and rejects nothing an int could hold. The exact range is tested after the
        // sign: 2147483648 gets through the loop, then fits only when negated.
        if (value > (1LL << 32))
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value < kIntMin || value > kIntMax)
        return std::nullopt;
    return int(value);
}

// Short input fills the leading bytes of the value and the rest stay zero. Copying also avoids an
// unaligned read, since the payload starts one byte into the input.
template <typename T> T fromBytes(const uint8_t* data, size_t size)
{
    T v{};
    std::memcpy(&v, data, std::min(size, sizeof v));
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the variant's type and the rest is its payload: 8 gives 8 % 6 = 2, a
    // signed 64-bit value.
    const uint8_t kind = data[0];
    const uint8_t* rest = data + 1;
    const size_t n = size - 1;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(rest), qsizetype(n));

    switch (kind % 6) {
    case 0: {
        const std::optional<int> got = shell::storedCoordinate(QVariant(text));
        const std::optional<int> expected = spelled(text);
        FUZZ_CHECK_MSG(got == expected, text);
        break;
    }
    case 1: {
        const double v = fromBytes<double>(rest, n);
        const std::optional<int> got = shell::storedCoordinate(QVariant(v));
        // NaN, infinities and fractions such as 3.5 must be refused, while -0.0 counts as whole
        // and compares equal to 0 below.
        const bool whole = std::isfinite(v) && std::trunc(v) == v && v >= kIntMin && v <= kIntMax;
        FUZZ_CHECK_MSG(got.has_value() == whole, QString::number(v, 'g', 17));
        if (got)
            FUZZ_CHECK(double(*got) == v);
        break;
    }
    case 2: {
        const qlonglong v = fromBytes<qlonglong>(rest, n);
        const std::optional<int> got = shell::storedCoordinate(QVariant(v));
        FUZZ_CHECK(got.has_value() == (v >= kIntMin && v <= kIntMax));
        if (got)
            FUZZ_CHECK(*got == v);
        break;
    }
    case 3: {
        const qulonglong v = fromBytes<qulonglong>(rest, n);
        const std::optional<int> got = shell::storedCoordinate(QVariant(v));
        FUZZ_CHECK(got.has_value() == (v <= qulonglong(kIntMax)));
        if (got)
            FUZZ_CHECK(qulonglong(*got) == v);
        break;
    }
    case 4:
        // Both true and false must be refused, not read as 1 or 0; an empty payload tests false.
        FUZZ_CHECK(!shell::storedCoordinate(QVariant(n > 0 && (rest[0] & 1))));
        break;
    default: {
        // A stored byte array or string list is no coordinate, whatever it holds.
        const QByteArray raw(reinterpret_cast<const char*>(rest), qsizetype(n));
        FUZZ_CHECK(!shell::storedCoordinate(QVariant(raw)));
        // QVariant can convert a one-item string list to a string, so a list holding "12" must
        // still be refused although the bare text is accepted.
        FUZZ_CHECK(!shell::storedCoordinate(QVariant(QStringList{text})));
        break;
    }
    }
    return 0;
}
