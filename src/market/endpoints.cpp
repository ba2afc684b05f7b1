/*
 * Builds the service's addresses as strings and sends nothing itself. Each address starts from
 * serviceOrigin, which drops one trailing slash so that a path beginning with "/" joins without
 * doubling it. Symbols and codes pass through percentEncode, so a "&" or "/" inside one stays part
 * of the value instead of splitting the query or path.
 */
#include "market/endpoints.h"

#include <QByteArray>

#ifndef TICKORA_SERVICE_ORIGIN
#error "TICKORA_SERVICE_ORIGIN must be set by the build"
#endif

namespace tickora::market {

namespace {

QString withoutTrailingSlash(QString origin)
{
    if (origin.endsWith(QLatin1Char('/')))
        origin.chop(1);
    return origin;
}

bool isUnreserved(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '.' || c == '-' || c == '~';
}

} // namespace

QString serviceOrigin()
{
    // Read on every call: the value is tiny, and a test can set it at any time.
    const QString fromEnvironment = qEnvironmentVariable("TICKORA_SERVICE_ORIGIN");
    // An unset variable and one set to nothing both read as empty, so either falls back to the
    // compiled-in origin.
    if (!fromEnvironment.isEmpty())
        return withoutTrailingSlash(fromEnvironment);
    return withoutTrailingSlash(QStringLiteral(TICKORA_SERVICE_ORIGIN));
}

QString percentEncode(const QString& component)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    const QByteArray utf8 = component.toUtf8();
    QByteArray out;
    // Three bytes out for one in is the worst case, so the loop never outgrows this.
    out.reserve(utf8.size() * 3);
    for (const char c : utf8) {
        if (isUnreserved(c)) {
            out.append(c);
        } else {
            // Where char is signed, shifting it directly could give a negative index. Byte 0xE3
            // gives indexes 14 and 3, hence "%E3".
            const auto byte = static_cast<unsigned char>(c);
            out.append('%');
            out.append(kHex[byte >> 4]);
            out.append(kHex[byte & 0xF]);
        }
    }
    return QString::fromLatin1(out);
}

QString endpointUrl(const char* path)
{
    // The path is appended without encoding, so it must already be in URL form.
    return serviceOrigin() + QLatin1String(path);
}

QString quoteUrl(const QString& symbol)
{
    return endpointUrl(kQuoteApi) + QStringLiteral("?symbol=") + percentEncode(symbol);
}

QString voteUrl(const QString& code)
{
    return endpointUrl(kVoteApi) + QStringLiteral("?code=") + percentEncode(code);
}

QString cardUrl(const QString& code)
{
    return serviceOrigin() + QStringLiteral("/fundamental/html/") + percentEncode(code) +
           QStringLiteral(".html");
}

QString homeUrl()
{
    return serviceOrigin() + QLatin1Char('/');
}

} // namespace tickora::market
