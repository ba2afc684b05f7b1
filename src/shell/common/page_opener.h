#pragma once

#include <QObject>
#include <QString>

class QUrl;

namespace tickora::shell {

// Opens pages in the desktop's browser: the company card, the service's
// home page and the centres' links all go through here. When the desktop
// cannot open an address (no browser to start, a scheme nothing handles),
// the address goes to the clipboard, so it can be pasted into a browser by
// hand, and `failed` says so.
class PageOpener : public QObject {
    Q_OBJECT
public:
    static inline const QString kFailedText =
        QStringLiteral("ブラウザを開けませんでした。URLをコピーしました。");

    using QObject::QObject;

    // Whether the desktop took the address.
    bool open(const QUrl& url);

signals:
    void failed(const QString& text);
};

} // namespace tickora::shell
