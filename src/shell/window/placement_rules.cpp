/*
 * Stateless arithmetic for placing windows, working on plain rectangles and numbers, so it asks Qt
 * for no screens or widgets. WindowPlacement passes in the current geometry and moves its windows
 * to the results. Stored values take a separate path: storedCoordinate picks a converter by the
 * variant's type, and each converter gives nothing rather than a wrapped or rounded number.
 */
#include "shell/window/placement_rules.h"

#include <QMetaType>
#include <algorithm>
#include <cmath>
#include <limits>

namespace tickora::shell {

namespace {

// C++ division drops the fraction towards zero, so a negative inexact quotient is lowered by one:
// -5 / 2 gives -2, then -3. The divisor must not be zero.
int floorDiv(int value, int divisor)
{
    const int quotient = value / divisor;
    const bool inexact = quotient * divisor != value;
    return (inexact && ((value < 0) != (divisor < 0))) ? quotient - 1 : quotient;
}

std::optional<int> fromWide(long long value)
{
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

std::optional<int> fromText(const QString& text)
{
    qsizetype pos = 0;
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        pos = 1;
    }
    // An empty text and a lone sign both end here, so neither is read as 0.
    if (pos == text.size())
        return std::nullopt;
    // Accumulate with the sign applied so that INT_MIN is reachable; stop as
    // soon as the magnitude leaves the range of int.
    long long value = 0;
    for (; pos < text.size(); ++pos) {
        const char16_t c = text.at(pos).unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        // The range check after each digit keeps the value within int before the next
        // multiplication, so long long cannot overflow however long the text is.
        value = value * 10 + (negative ? -(c - u'0') : (c - u'0'));
        if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
            return std::nullopt;
    }
    return static_cast<int>(value);
}

std::optional<int> fromFloating(double value)
{
    // Both checks come before the cast, because converting a NaN or an out-of-range double to int
    // is undefined. 12.0 passes, 12.5 does not.
    if (!std::isfinite(value) || std::trunc(value) != value)
        return std::nullopt;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

} // namespace

QPoint clampToArea(const QRect& window, const QRect& area)
{
    // QRect::right() is the last column inside the rectangle, hence the + 1. With columns 0 to
    // 1919 and a width of 320, x is at most 1600.
    const int x = std::max(std::min(window.x(), area.right() - window.width() + 1), area.left());
    const int y = std::max(std::min(window.y(), area.bottom() - window.height() + 1), area.top());
    return {x, y};
}

QPoint defaultPosition(const QRect& area, int width)
{
    return {area.right() - width - 18, area.top() + 18};
}

QPoint edgeTabPosition(const QRect& area, int preferredY, QSize tab)
{
    const int y = std::max(area.top(), std::min(preferredY, area.bottom() - tab.height() + 1));
    const int x = area.right() - tab.width() + 1;
    return {x, y};
}

int stashPreferredY(int windowY, int windowHeight, int tabHeight)
{
    // Each half is rounded on its own: heights 500 and 95 give 250 - 47 = 203 below windowY.
    return windowY + floorDiv(windowHeight, 2) - floorDiv(tabHeight, 2);
}

std::optional<int> storedCoordinate(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return fromWide(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong unsignedValue = value.toULongLong();
        if (unsignedValue > static_cast<qulonglong>(std::numeric_limits<int>::max()))
            return std::nullopt;
        return static_cast<int>(unsignedValue);
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return fromFloating(value.toDouble());
    // QSettings returns numbers from an INI file as strings, so this is an ordinary case there.
    case QMetaType::QString:
        return fromText(value.toString());
    default:
        return std::nullopt;
    }
}

int chooseScreenIndex(QPoint centre, const QList<QRect>& screenRects, int windowScreenIndex,
                      int primaryIndex)
{
    for (qsizetype i = 0; i < screenRects.size(); ++i) {
        if (screenRects.at(i).contains(centre))
            return static_cast<int>(i);
    }
    // Callers may pass -1 for a screen that is not in the list; it fails this test and the next
    // choice is tried.
    const auto valid = [&](int index) { return index >= 0 && index < screenRects.size(); };
    if (valid(windowScreenIndex))
        return windowScreenIndex;
    if (valid(primaryIndex))
        return primaryIndex;
    return -1;
}

} // namespace tickora::shell
