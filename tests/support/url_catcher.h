#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

namespace tickora::test {

// Catches every page the program asks the desktop to open with `scheme`,
// for as long as it lives.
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

} // namespace tickora::test
