#include "Support/LocalHttpServer.h"

#include <QTcpSocket>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The request in `buffer` once its head and its announced body have arrived.
std::optional<LocalHttpServer::Request> completeRequest(const QByteArray &buffer)
{
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return std::nullopt;
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    LocalHttpServer::Request request;
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines.at(i).indexOf(':');
        if (colon > 0)
            request.headers.insert(lines.at(i).left(colon).trimmed().toLower(), lines.at(i).mid(colon + 1).trimmed());
    }
    const qsizetype length = request.headers.value("content-length").toLongLong();
    if (buffer.size() - (headEnd + 4) < length)
        return std::nullopt;
    request.body = buffer.mid(headEnd + 4, length);
    return request;
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 404: return "Not Found";
    default: return "Status";
    }
}

} // namespace

LocalHttpServer::LocalHttpServer(Handler handler)
    : m_handler(std::move(handler))
{
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            m_sockets.append(socket);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { receive(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

LocalHttpServer::~LocalHttpServer()
{
    for (const QPointer<QTcpSocket> &socket : std::as_const(m_sockets))
        if (socket)
            socket->abort();
}

QString LocalHttpServer::baseUrl() const { return u"http://127.0.0.1:%1"_s.arg(port()); }

QString LocalHttpServer::url(const QString &path) const { return baseUrl() + path; }

void LocalHttpServer::route(const QString &target, const Response &response) { m_routes.insert(target, response); }

QStringList LocalHttpServer::targets() const
{
    QStringList result;
    for (const Request &request : m_requests)
        result.append(QString::fromLatin1(request.target));
    return result;
}

QList<LocalHttpServer::Request> LocalHttpServer::requestsFor(const QString &path) const
{
    QList<Request> matching;
    for (const Request &request : m_requests)
        if (QString::fromUtf8(request.target).endsWith(path))
            matching.append(request);
    return matching;
}

LocalHttpServer::Response LocalHttpServer::answerFor(const Request &request) const
{
    if (auto found = m_routes.constFind(QString::fromLatin1(request.target)); found != m_routes.constEnd())
        return *found;
    if (m_handler)
        return m_handler(request);
    return {.status = 404, .contentType = "text/plain", .body = "not found"};
}

void LocalHttpServer::receive(QTcpSocket *socket)
{
    if (socket->property("answered").toBool()) {
        socket->readAll();
        return;
    }
    const QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    socket->setProperty("buffer", buffer);
    const std::optional<Request> request = completeRequest(buffer);
    if (!request)
        return;
    socket->setProperty("answered", true);
    m_requests.append(*request);

    const Response response = answerFor(*request);
    if (response.stall)
        return;
    QByteArray answer = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    answer += "Content-Type: " + response.contentType + "\r\n";
    if (!response.omitLength)
        answer += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    // A browser under test must ask again rather than answer from its cache.
    answer += "Cache-Control: no-store\r\nConnection: close\r\n";
    for (const auto &[name, value] : response.headers)
        answer += name + ": " + value + "\r\n";
    socket->write(answer + "\r\n" + response.body);
    socket->disconnectFromHost();
}
