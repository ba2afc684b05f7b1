#include "core/json_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace tickora::core {

namespace {

// A finite double as JavaScript's Number::toString writes it: the shortest
// digits that read back as the same double, in plain notation while the
// decimal exponent is from -6 to 20, else in exponent notation.
std::string numberText(double value)
{
    if (value == 0)
        return "0";
    if (value < 0)
        return "-" + numberText(-value);

    // Shortest round-trip digits, from the scientific form "d.ddde+XX".
    char buf[64];
    const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const std::string_view sci(buf, size_t(result.ptr - buf));
    const size_t e = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, e)) {
        if (c != '.')
            digits.push_back(c);
    }
    const int exponent = std::atoi(std::string(sci.substr(e + 1)).c_str());
    const int k = int(digits.size());
    const int n = exponent + 1; // value = 0.digits * 10^n

    if (k <= n && n <= 21)
        return digits + std::string(size_t(n - k), '0');
    if (0 < n && n <= 21)
        return digits.substr(0, size_t(n)) + "." + digits.substr(size_t(n));
    if (-6 < n && n <= 0)
        return "0." + std::string(size_t(-n), '0') + digits;
    std::string out = digits.substr(0, 1);
    if (k > 1)
        out += "." + digits.substr(1);
    out += exponent < 0 ? "e-" : "e+";
    out += std::to_string(std::abs(exponent));
    return out;
}

void appendCompact(std::string& out, const Json& value)
{
    switch (value.type()) {
    case Json::value_t::boolean:
        out += value.get<bool>() ? "true" : "false";
        break;
    case Json::value_t::number_integer:
        out += std::to_string(value.get<Json::number_integer_t>());
        break;
    case Json::value_t::number_unsigned:
        out += std::to_string(value.get<Json::number_unsigned_t>());
        break;
    case Json::value_t::number_float: {
        const double d = value.get<double>();
        // JSON has no infinity; JSON.stringify writes it as null.
        out += std::isfinite(d) ? numberText(d) : "null";
        break;
    }
    case Json::value_t::string:
        out += jsonStringLiteral(value.get_ref<const std::string&>());
        break;
    case Json::value_t::array: {
        out.push_back('[');
        bool first = true;
        for (const Json& element : value) {
            if (!first)
                out.push_back(',');
            first = false;
            appendCompact(out, element);
        }
        out.push_back(']');
        break;
    }
    case Json::value_t::object: {
        out.push_back('{');
        bool first = true;
        for (const auto& [name, element] : value.items()) {
            if (!first)
                out.push_back(',');
            first = false;
            out += jsonStringLiteral(name);
            out.push_back(':');
            appendCompact(out, element);
        }
        out.push_back('}');
        break;
    }
    default: // null, and kinds the reader never yields
        out += "null";
        break;
    }
}

} // namespace

bool hasValue(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::boolean:
        return value.get<bool>();
    case Json::value_t::number_integer:
        return value.get<Json::number_integer_t>() != 0;
    case Json::value_t::number_unsigned:
        return value.get<Json::number_unsigned_t>() != 0;
    case Json::value_t::number_float:
        return value.get<double>() != 0;
    case Json::value_t::string:
        return !value.get_ref<const std::string&>().empty();
    case Json::value_t::array:
    case Json::value_t::object:
        return !value.empty();
    default:
        return false;
    }
}

QString jsonText(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::string:
        return toQString(value.get_ref<const std::string&>());
    case Json::value_t::number_float: {
        const double d = value.get<double>();
        if (std::isinf(d))
            return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
        break;
    }
    default:
        break;
    }
    std::string out;
    appendCompact(out, value);
    return toQString(out);
}

std::string jsonStringLiteral(std::string_view utf8)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(utf8.size() + 2);
    out.push_back('"');
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out.push_back(kHex[c >> 4]);
                out.push_back(kHex[c & 0xF]);
            } else {
                out.push_back(ch);
            }
        }
    }
    out.push_back('"');
    return out;
}

const Json* member(const Json& value, std::string_view name)
{
    if (!value.is_object())
        return nullptr;
    const auto it = value.find(name);
    return it == value.end() ? nullptr : &*it;
}

const Json* firstPresent(const Json& value, std::initializer_list<std::string_view> names)
{
    for (const std::string_view name : names) {
        if (const Json* m = member(value, name))
            return m;
    }
    return nullptr;
}

const Json* firstWithValue(const Json& value, std::initializer_list<std::string_view> names)
{
    for (const std::string_view name : names) {
        const Json* m = member(value, name);
        if (m && hasValue(*m))
            return m;
    }
    return nullptr;
}

} // namespace tickora::core
