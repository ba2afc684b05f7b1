#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QLocalServer;

namespace tickora::platform {

// One widget per user. The first start takes a lock file beside the
// settings and listens on a local socket only this user can reach; a later
// start finds the lock taken, hands its arguments over through the socket
// and ends. A lock left behind by a process that died is taken over, and so
// is one whose process does not answer.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // The lock lives in `folder` (created when missing); the socket's name
    // is made from the folder, so each settings folder has its own.
    explicit SingleInstance(const QString& folder, QObject* parent = nullptr);
    ~SingleInstance() override;

    enum class Claim {
        First,      // this process is the one instance and listens
        HandedOver, // another instance took the arguments: end this one
    };
    // Becomes the one instance, or hands `arguments` to the one that is.
    // Waits at most `answerMs` for that one to answer before taking over:
    // long enough for a first start that is busy a moment (a slow machine,
    // Wine), since taking over from one that lives makes two widgets.
    Claim claim(const QStringList& arguments, int answerMs = 3000);

    // The folder beside the settings that holds the lock; on Windows, where
    // the settings are in the registry, the user's local application data
    // (%LOCALAPPDATA%\ORIVEX\ORVI Tickora for Windows).
    static QString settingsFolder();
    QString serverName() const { return m_serverName; }

signals:
    // Another start handed over its arguments (without the program's path).
    void anotherStart(const QStringList& arguments);

private:
    bool handOver(const QStringList& arguments, int answerMs);
    bool listen();
    void serveOne();

    QLockFile m_lock;
    QString m_serverName;
    QLocalServer* m_server = nullptr;
};

} // namespace tickora::platform
