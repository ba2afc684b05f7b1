#pragma once

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace tickora::core {

using Json = nlohmann::json;

// Deepest nesting of arrays and objects we accept. RFC 8259 lets a reader
// set this limit; without it a hostile reply could make copying or writing
// a value recurse until the stack runs out.
constexpr int kMaxJsonDepth = 512;

// The outcome of reading one JSON text: a value of any JSON type, or the
// reason it could not be read.
struct JsonRead {
    std::optional<Json> value;
    QString error;

    bool ok() const { return value.has_value(); }
};

// Position of the first byte that breaks well-formed UTF-8 (RFC 3629), or
// -1 when the whole input is well-formed. Overlong forms, surrogates and
// code points above U+10FFFF are all refused.
qsizetype firstInvalidUtf8(std::string_view bytes);

// Reads bytes as one strict RFC 8259 JSON text in UTF-8. A leading
// byte-order mark and a raw NUL byte anywhere are refused. A number beyond the double range reads
// as an infinity of its sign (so every number reader treats it as absent), an integer written as -0
// keeps its negative sign, and an integer beyond 64 bits reads as the nearest double.
JsonRead readJson(std::string_view bytes);
inline JsonRead readJson(const QByteArray& bytes)
{
    return readJson(std::string_view(bytes.constData(), size_t(bytes.size())));
}

// The same reading, streamed into a SAX handler instead of building a
// value: the same checks, the same numbers (the handler sees an overflowing
// number as a float infinity and -0 as a float negative zero). Returns false
// with a description in `error` when the text is refused; when the handler
// itself stops the parse, `error` is left empty for the caller to fill.
bool readJsonSax(std::string_view bytes, nlohmann::json_sax<Json>& handler, QString& error);

// UTF-8 text of a JSON string value as a QString. A leading U+FEFF belongs
// to the value and is kept; QString::fromUtf8 would drop it as a byte-order
// mark, and an ID "\uFEFFa" would then become the ID "a".
QString toQString(const std::string& s);

} // namespace tickora::core
