#pragma once

#include "http_request.h"
#include "http_responder.h"

#include <QByteArray>
#include <QObject>
#include <functional>

class QTcpSocket;

namespace tickora::httpd {

// One accepted connection of HttpServer: reads requests one at a time,
// hands each to the dispatch function and writes its answer. It owns its
// socket and deletes itself (later) when the connection ends.
class HttpConnection : public QObject {
    Q_OBJECT
public:
    using Dispatch = std::function<void(const HttpRequest&, HttpResponder&)>;

    HttpConnection(QTcpSocket* socket, Dispatch dispatch, QObject* parent);

    bool respond(quint64 serial, int status, const QByteArray& body, const QByteArray& contentType,
                 const HttpHeaders& headers);
    bool writeRaw(quint64 serial, const QByteArray& bytes);
    void close(quint64 serial);
    void abort(quint64 serial);
    bool isOpen(quint64 serial) const;
    bool isAnswered(quint64 serial) const { return serial != 0 && serial <= m_answered; }

    // Drops the connection at once, whatever it is doing.
    void shutdown();

private:
    enum class State { Head, Body, Waiting, Raw, Closed };

    void process();
    void readAvailable();
    bool parseHead(const QByteArray& head);
    void dispatchCurrent();
    void refuse(int status);
    void closeGracefully();
    void endSendingWhenWritten();
    void finish();
    void resetNow();

    QTcpSocket* m_socket;
    Dispatch m_dispatch;
    QByteArray m_buffer;
    State m_state = State::Head;
    HttpRequest m_current;
    qsizetype m_bodyLength = 0;
    bool m_closeAfter = false;
    bool m_headOnly = false;
    bool m_processing = false;
    bool m_closing = false;
    bool m_sendingEnded = false;
    quint64 m_serial = 0;   // the request being answered
    quint64 m_answered = 0; // the last request answered
};

} // namespace tickora::httpd
