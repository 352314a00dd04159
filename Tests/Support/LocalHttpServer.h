#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTcpServer>

#include <functional>

class QTcpSocket;

// A small HTTP/1.1 server on 127.0.0.1 for tests. It answers from canned routes (one answer
// per target, path with query) and, for any other target, from a handler; without one, 404.
// Every request is kept. It serves from the event loop of the thread that made it, so code
// under test that waits in a local event loop on the same thread is answered too. One
// request per connection, which it closes after the answer.
class LocalHttpServer : public QObject {
public:
    struct Request {
        QByteArray method;
        // As sent: a path with query, or a whole address when sent to a proxy.
        QByteArray target;
        // Names in lower case.
        QMap<QByteArray, QByteArray> headers;
        // As many bytes as Content-Length announced.
        QByteArray body;
    };
    struct Response {
        int status = 200;
        QByteArray contentType = "text/html; charset=utf-8";
        QByteArray body = {};
        QList<QPair<QByteArray, QByteArray>> headers = {};
        // Never answer: the connection stays open and silent.
        bool stall = false;
        // Send no Content-Length: the body ends when the connection closes.
        bool omitLength = false;
    };
    using Handler = std::function<Response(const Request &)>;

    explicit LocalHttpServer(Handler handler = {});
    ~LocalHttpServer() override;

    quint16 port() const { return m_server.serverPort(); }
    // "http://127.0.0.1:<port>"
    QString baseUrl() const;
    // The base address followed by the path.
    QString url(const QString &path) const;
    void route(const QString &target, const Response &response);

    QList<Request> requests() const { return m_requests; }
    // The targets of the requests, in the order they came.
    QStringList targets() const;
    // The requests whose target ends with `path` (a proxy sees whole addresses).
    QList<Request> requestsFor(const QString &path) const;

private:
    void receive(QTcpSocket *socket);
    Response answerFor(const Request &request) const;

    QTcpServer m_server;
    Handler m_handler;
    QHash<QString, Response> m_routes;
    QList<Request> m_requests;
    QList<QPointer<QTcpSocket>> m_sockets;
};
