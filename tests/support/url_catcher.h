#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

namespace tickora::test {

// Catches every page the program asks the desktop to open with `scheme`,
// for as long as it lives. QDesktopServices::openUrl then returns true
// whatever the slot does.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    explicit UrlCatcher(const QString& scheme = QStringLiteral("https"));
    ~UrlCatcher() override;

    QList<QUrl> opened;

public slots:
    void open(const QUrl& url);

private:
    QString m_scheme;
};

// Whether the desktop refuses a page no UrlCatcher catches: on the
// offscreen platform QDesktopServices::openUrl has nothing to start and
// returns false. Elsewhere a test would start a real browser.
bool desktopRefusesUncaughtPages();

} // namespace tickora::test
