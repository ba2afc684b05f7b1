#include "platform/single_instance.h"

#include "core/app_constants.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>

namespace tickora::platform {

namespace {

const QByteArray kAnswer = "ok\n";
// A hand-over is one short line; anything longer is not ours.
constexpr qint64 kMaxMessageBytes = 64 * 1024;

QString lockPath(const QString& folder)
{
    QDir().mkpath(folder);
    return QDir(folder).filePath(QStringLiteral("orvi-tickora.lock"));
}

// A name per settings folder and user. On Unix the socket is a file in the
// user's runtime folder (private to the user) unless that is missing; on
// Windows a named pipe that only this user may open.
QString serverNameFor(const QString& folder)
{
    const QByteArray key = QCryptographicHash::hash(QDir(folder).absolutePath().toUtf8() + '\0' +
                                                        qEnvironmentVariable("USER").toUtf8() +
                                                        qEnvironmentVariable("USERNAME").toUtf8(),
                                                    QCryptographicHash::Sha256);
    const QString name =
        QStringLiteral("orvi-tickora-") + QString::fromLatin1(key.toHex().left(16));
#ifdef Q_OS_WIN
    return name;
#else
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? name : QDir(runtime).filePath(name);
#endif
}

} // namespace

SingleInstance::SingleInstance(const QString& folder, QObject* parent)
    : QObject(parent), m_lock(lockPath(folder)), m_serverName(serverNameFor(folder))
{
    // Stale only when its process is gone (or does not answer, see claim),
    // never by age: the widget runs for weeks.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
    m_lock.unlock();
}

QString SingleInstance::settingsFolder()
{
    const QSettings settings(kSettingsOrganization, kSettingsApplication);
#ifdef Q_OS_WIN
    // The native settings are the registry, and their "file name" a key
    // ("\HKEY_CURRENT_USER\Software\…"), which QFileInfo takes for a
    // folder at the root of the current drive.
    if (settings.format() == QSettings::NativeFormat)
        return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
#endif
    return QFileInfo(settings.fileName()).absolutePath();
}

SingleInstance::Claim SingleInstance::claim(const QStringList& arguments, int answerMs)
{
    // tryLock() itself takes over a lock whose process has died.
    if (!m_lock.tryLock(0)) {
        if (handOver(arguments, answerMs))
            return Claim::HandedOver;
        // Nothing answers: the process holding the lock hangs or is not
        // this program. It is taken over.
        m_lock.removeStaleLockFile();
        m_lock.tryLock(0);
    }
    listen();
    return Claim::First;
}

bool SingleInstance::handOver(const QStringList& arguments, int answerMs)
{
    const QDeadlineTimer deadline(answerMs);
    QLocalSocket socket;
    // The first may have taken the lock a moment ago and not listen yet.
    for (;;) {
        socket.connectToServer(m_serverName);
        if (socket.waitForConnected(int(qMax<qint64>(1, deadline.remainingTime()))))
            break;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    const QByteArray message =
        QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact) + '\n';
    socket.write(message);
    if (!socket.waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime()))))
        return false;
    QByteArray answer;
    while (!answer.endsWith('\n') && !deadline.hasExpired()) {
        if (!socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            break;
        answer += socket.readAll();
    }
    return answer == kAnswer;
}

bool SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket file left by a process that died is in the way.
    QLocalServer::removeServer(m_serverName);
    if (!m_server->listen(m_serverName))
        return false;
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::serveOne);
    return true;
}

void SingleInstance::serveOne()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > kMaxMessageBytes)
                    socket->abort();
                return;
            }
            const QByteArray line = socket->readLine(kMaxMessageBytes);
            const QJsonDocument document = QJsonDocument::fromJson(line);
            QStringList arguments;
            for (const QJsonValue& value : document.array())
                arguments << value.toString();
            socket->write(kAnswer);
            socket->flush();
            socket->disconnectFromServer();
            emit anotherStart(arguments);
        });
    }
}

} // namespace tickora::platform
