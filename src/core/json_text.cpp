/*
 * Tells whether a parsed JSON value carries anything and which text stands for it. Both functions
 * switch on the stored type first, since get_ref throws on a mismatch. Strings and dumped
 * containers become QStrings through toQString, a float standing alone through doubleText.
 */
#include "core/json_text.h"

#include <charconv>
#include <cmath>

namespace tickora::core {

bool hasValue(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
        return false;
    case Json::value_t::boolean:
        return value.get<bool>();
    case Json::value_t::number_integer:
        return value.get<Json::number_integer_t>() != 0;
    case Json::value_t::number_unsigned:
        return value.get<Json::number_unsigned_t>() != 0;
    // Infinities and NaN differ from 0.0 and so count as values.
    case Json::value_t::number_float:
        // -0.0 compares equal to 0.0, so both signs of zero count as zero.
        return value.get<double>() != 0.0;
    case Json::value_t::string:
        return !value.get_ref<const std::string&>().empty();
    case Json::value_t::array:
    case Json::value_t::object:
    case Json::value_t::binary:
        // Elements are not looked at, so [0] and [null] count as values.
        return !value.empty();
    }
    return false;
}

namespace {

QString doubleText(double v)
{
    // The choice for numbers beyond the double range: the words a reader
    // of logs or settings would recognise, signed.
    if (std::isinf(v))
        return v < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    if (std::isnan(v))
        return QStringLiteral("nan");
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    // to_chars writes no terminating NUL, so the length comes from res.ptr.
    return QString::fromLatin1(buf, qsizetype(res.ptr - buf));
}

} // namespace

QString jsonText(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::string:
        return toQString(value.get_ref<const std::string&>());
    case Json::value_t::number_integer:
        return QString::number(value.get<Json::number_integer_t>());
    case Json::value_t::number_unsigned:
        // Read as unsigned, since 18446744073709551615 would not fit the signed type.
        return QString::number(value.get<Json::number_unsigned_t>());
    case Json::value_t::number_float:
        return doubleText(value.get<double>());
    case Json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::null:
    case Json::value_t::discarded:
        return QString();
    case Json::value_t::array:
    case Json::value_t::object:
    case Json::value_t::binary:
        // Without the replace handler, dump throws on broken UTF-8. Numbers inside follow dump's
        // rules, not doubleText's: an infinity in an array becomes null.
        return toQString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
    }
    return QString();
}

} // namespace tickora::core
