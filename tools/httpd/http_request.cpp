/*
 * Looks up headers with a linear scan that ignores letter case and stops at the first match.
 */
#include "http_request.h"

namespace tickora::httpd {

QByteArray HttpRequest::header(const QByteArray& name) const
{
    for (const auto& header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return {};
}

// Tells a header sent with an empty value from a missing one, which header() cannot.
bool HttpRequest::hasHeader(const QByteArray& name) const
{
    for (const auto& header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace tickora::httpd
