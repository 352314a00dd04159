#include "Support/LocalHttpServer.h"

LocalHttpServer::LocalHttpServer()
{
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            m_sockets.append(socket);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

LocalHttpServer::~LocalHttpServer()
{
    for (const QPointer<QTcpSocket> &socket : m_sockets)
        if (socket)
            socket->abort();
}

QString LocalHttpServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}

void LocalHttpServer::route(const QString &pathAndQuery, const Response &response)
{
    m_routes.insert(pathAndQuery, response);
}

void LocalHttpServer::serve(QTcpSocket *socket)
{
    const QByteArray head = socket->property("head").toByteArray() + socket->readAll();
    socket->setProperty("head", head);
    if (!head.contains("\r\n\r\n") || socket->property("answered").toBool())
        return;
    socket->setProperty("answered", true);
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    const QString path = requestLine.size() >= 2 ? QString::fromLatin1(requestLine.at(1)) : QString();
    m_requests.append(path);

    Response response;
    if (auto found = m_routes.constFind(path); found != m_routes.constEnd())
        response = *found;
    else
        response = {404, "text/plain", "not found"};
    if (response.stall)
        return;
    QByteArray answer = "HTTP/1.1 " + QByteArray::number(response.status) + " Status\r\nContent-Type: " +
                        response.contentType + "\r\nConnection: close\r\n";
    if (!response.omitLength)
        answer += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    socket->write(answer + "\r\n" + response.body);
    socket->disconnectFromHost();
}
