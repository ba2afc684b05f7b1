/*
 * Registers itself as the handler of one URL scheme and unregisters when destroyed; Qt finds the
 * open() slot by its name.
 */
#include "url_catcher.h"

#include <QDesktopServices>

namespace tickora::test {

UrlCatcher::UrlCatcher(const QString& scheme) : m_scheme(scheme)
{
    QDesktopServices::setUrlHandler(m_scheme, this, "open");
}

UrlCatcher::~UrlCatcher()
{
    QDesktopServices::unsetUrlHandler(m_scheme);
}

void UrlCatcher::open(const QUrl& url)
{
    opened << url;
}

} // namespace tickora::test
