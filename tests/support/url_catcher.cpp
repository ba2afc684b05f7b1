/*
 * Registers itself as the desktop's handler for one scheme and records the pages. Qt calls the
 * handler by the name "open", so it must stay a slot.
 */
#include "url_catcher.h"

#include <QDesktopServices>
#include <QGuiApplication>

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

bool desktopRefusesUncaughtPages()
{
    return QGuiApplication::platformName() == QLatin1String("offscreen");
}

} // namespace tickora::test
