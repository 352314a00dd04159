#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

// A small HTTP/1.1 server on 127.0.0.1 for tests: one canned answer per path (with query),
// 404 for the rest. It serves from the event loop of the thread that made it, so code under
// test that waits in a local event loop on the same thread is answered too.
class LocalHttpServer : public QObject {
public:
    struct Response {
        int status = 200;
        QByteArray contentType = "image/png";
        QByteArray body;
        // Never answer: the connection stays open and silent.
        bool stall = false;
        // Send no Content-Length: the body ends when the connection closes.
        bool omitLength = false;
    };

    LocalHttpServer();
    ~LocalHttpServer() override;

    // "http://127.0.0.1:<port>"
    QString baseUrl() const;
    void route(const QString &pathAndQuery, const Response &response);
    // Paths (with query) in the order they were asked for.
    QStringList requests() const { return m_requests; }

private:
    void serve(QTcpSocket *socket);

    QTcpServer m_server;
    QHash<QString, Response> m_routes;
    QStringList m_requests;
    QList<QPointer<QTcpSocket>> m_sockets;
};
