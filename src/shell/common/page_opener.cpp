/*
 * Hands an address to the desktop and, when refused, fills the clipboard before emitting, so the
 * message already holds true.
 */
#include "shell/common/page_opener.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

namespace tickora::shell {

bool PageOpener::open(const QUrl& url)
{
    if (QDesktopServices::openUrl(url))
        return true;
    QGuiApplication::clipboard()->setText(url.toString());
    emit failed(kFailedText);
    return false;
}

} // namespace tickora::shell
