// Reply bodies: the strict JSON reader every reply goes through, its SAX
// twin, and the lenient UTF-8 decoder of the vote reply.

#include "core/json_reader.h"
#include "core/lenient_utf8.h"
#include "core/text.h"
#include "fuzz_check.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

using tickora::core::Json;
namespace core = tickora::core;

namespace {

// The value as it reads back after dump(): dump writes an infinity as null.
Json infinitiesAsNull(const Json& v)
{
    if (v.is_number_float() && std::isinf(v.get<double>()))
        return nullptr;
    if (v.is_array()) {
        Json out = Json::array();
        for (const Json& m : v)
            out.push_back(infinitiesAsNull(m));
        return out;
    }
    if (v.is_object()) {
        Json out = Json::object();
        for (auto it = v.begin(); it != v.end(); ++it)
            out[it.key()] = infinitiesAsNull(it.value());
        return out;
    }
    return v;
}

int depthOf(const Json& v)
{
    if (!v.is_structured())
        return 0;
    int deepest = 0;
    for (const Json& m : v) {
        const int d = depthOf(m);
        if (d > deepest)
            deepest = d;
    }
    return deepest + 1;
}

// A handler that takes every event, to compare the streamed reading with the
// one that builds a value.
class AcceptAll final : public nlohmann::json_sax<Json> {
public:
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override
    {
        return false;
    }
};

void checkRoundTrip(const Json& original, const std::string& text)
{
    const core::JsonRead again = core::readJson(text);
    FUZZ_CHECK_MSG(again.ok(), QString::fromStdString(text) + QLatin1String(" -> ") + again.error);
    FUZZ_CHECK_MSG(*again.value == infinitiesAsNull(original), QString::fromStdString(text));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const bool wellFormed = core::firstInvalidUtf8(bytes) < 0;

    const core::JsonRead read = core::readJson(bytes);
    FUZZ_CHECK(read.ok() || !read.error.isEmpty());
    if (!wellFormed)
        FUZZ_CHECK(!read.ok());
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        FUZZ_CHECK(!read.ok());
    // A raw NUL is never JSON, wherever it stands.
    if (bytes.find('\0') != std::string_view::npos)
        FUZZ_CHECK(!read.ok());

    if (read.ok()) {
        const Json& value = *read.value;
        FUZZ_CHECK(depthOf(value) <= core::kMaxJsonDepth);
        checkRoundTrip(value, value.dump());
        checkRoundTrip(value, value.dump(1, '\t'));
    }

    // Streaming accepts exactly what building accepts.
    AcceptAll handler;
    QString saxError;
    const bool streamed = core::readJsonSax(bytes, handler, saxError);
    FUZZ_CHECK_MSG(streamed == read.ok(), saxError + QLatin1String(" / ") + read.error);
    if (!streamed)
        FUZZ_CHECK(!saxError.isEmpty());

    // Lenient decoding: always well-formed UTF-16, lossless for well-formed
    // input, one code point at most per byte, and a replacement character
    // wherever the input breaks.
    const QString decoded = core::decodeUtf8Lenient(bytes);
    FUZZ_CHECK(core::isWellFormedUtf16(decoded));
    FUZZ_CHECK(core::codePointLength(decoded) <= qsizetype(size));
    if (wellFormed)
        FUZZ_CHECK(decoded.toUtf8() == QByteArray(bytes.data(), qsizetype(size)));
    else
        FUZZ_CHECK(decoded.contains(QChar(0xFFFD)));
    return 0;
}
