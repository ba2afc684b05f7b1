#pragma once

#include <QObject>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

namespace tickora::test {

// A loopback server for tests that write the wire's bytes themselves: it
// listens on a free port at once (a port that cannot be had stops the test
// run) and hands every new connection to serve().
class RawServer : public QObject {
public:
    RawServer();

    // "http://127.0.0.1:<port>", what TICKORA_SERVICE_ORIGIN takes.
    QString origin() const;

protected:
    // Reads the request from `socket` and answers it; the socket is the
    // server's, deleted with it or when the test says so.
    virtual void serve(QTcpSocket* socket) = 0;

private:
    QTcpServer m_server;
};

} // namespace tickora::test
