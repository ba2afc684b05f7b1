/*
 * Connects the signal before listening and takes sockets from the event loop, so the virtual
 * serve() is first called after the subclass has been constructed.
 */
#include "raw_server.h"

#include <QTcpSocket>

namespace tickora::test {

RawServer::RawServer()
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        // One signal can stand for several waiting connections, so the queue is emptied until it
        // gives null.
        while (QTcpSocket* socket = m_server.nextPendingConnection())
            serve(socket);
    });
    if (!m_server.listen(QHostAddress::LocalHost))
        qFatal("cannot listen on loopback: %s", qPrintable(m_server.errorString()));
}

QString RawServer::origin() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}

} // namespace tickora::test
