/*
 * Accepts connections, collects each request until it is whole, records it, picks its answer and
 * writes that either as one body or as a stream of chunks. Progress of a connection is kept in
 * properties of its socket (`buffer`, `answered`, `complete`, `closing`), touched on the server's
 * thread. What the test's thread reads or sets meanwhile, the routes, the recorded requests and
 * the count of abandoned answers, is guarded by `m_lock`, and `m_arrived` wakes the waiting calls.
 * Work for the sockets has to be sent to the thread of `m_anchor`.
 */
#include "Support/LocalHttpServer.h"

#include <QDeadlineTimer>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Large bodies are queued a piece at a time: a socket frees one huge write slowly.
constexpr qsizetype bodyPiece = 1024 * 1024;

// The request in `buffer` once its head and its announced body have arrived.
std::optional<LocalHttpServer::Request> completeRequest(const QByteArray &buffer)
{
    // The four bytes of this blank line are skipped below to reach the body.
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return std::nullopt;
    // Splitting at the line feed leaves a carriage return on each line, which the trimming
    // removes. value() gives an empty array for a missing part, so a malformed request line yields
    // an empty method or target.
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    LocalHttpServer::Request request;
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // A line without a colon, or starting with one, is skipped. A header sent twice keeps its
        // last value.
        const qsizetype colon = lines.at(i).indexOf(':');
        if (colon > 0)
            request.headers.insert(lines.at(i).left(colon).trimmed().toLower(), lines.at(i).mid(colon + 1).trimmed());
    }
    // Without the header this is 0 and the request is complete with its head. With the head ending
    // at byte 60 and a length of 10, the buffer must reach 74 bytes.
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
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    default: return "Status";
    }
}

// Both storing and looking up a sequence go through this key, for example "GET /feed", so the two
// sides agree.
QString sequenceKey(const QByteArray &method, const QByteArray &path)
{
    return QString::fromLatin1(method) + u' ' + QString::fromUtf8(path);
}

} // namespace

// Progress of one streamed answer, shared by the bytesWritten slot, the pause timer and the held
// continuations. It owns a copy of the response, which outlives the call that began it.
struct LocalHttpServer::Stream {
    Response response;
    // Counts over the repeats: three pieces sent twice run from 0 to 5, and index 4 is piece 1.
    qsizetype next = 0;
    // A pause or a hold is under way: written bytes do not move the stream on.
    bool waiting = false;
    // The pause before the piece at `next` has been taken, so the pass after the timer sends it
    // rather than pausing again.
    bool paused = false;
    // The end has been written; later bytesWritten signals must not write it twice.
    bool done = false;
};

LocalHttpServer::LocalHttpServer(Handler handler, Thread thread)
    : m_handler(std::move(handler))
    , m_anchor(std::make_unique<QObject>())
{
    // Has to run on the anchor's thread, because the server is created as the anchor's child and
    // its sockets belong to the same thread.
    const auto listen = [this] {
        m_server = new QTcpServer(m_anchor.get());
        QObject::connect(m_server, &QTcpServer::newConnection, m_server, [this] { accept(); });
        m_server->listen(QHostAddress::LocalHost, 0);
        m_port = m_server->serverPort();
    };
    if (thread == Thread::callers) {
        listen();
        return;
    }
    m_anchor->moveToThread(&m_thread);
    m_thread.start();
    // Blocking until the server listens means `m_port` is set before the constructor returns, so
    // port() needs no lock.
    QMetaObject::invokeMethod(m_anchor.get(), listen, Qt::BlockingQueuedConnection);
}

LocalHttpServer::~LocalHttpServer()
{
    // Closes the listener and every connection, stalled ones included, on the server's thread.
    if (!m_thread.isRunning()) {
        delete m_server;
        return;
    }
    QMetaObject::invokeMethod(m_anchor.get(), [this] { delete m_server; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

QString LocalHttpServer::baseUrl() const { return u"http://127.0.0.1:%1"_s.arg(port()); }

QString LocalHttpServer::url(const QString &path) const { return baseUrl() + path; }

void LocalHttpServer::route(const QString &target, const Response &response)
{
    QMutexLocker locker(&m_lock);
    m_targets.insert(target, response);
}

void LocalHttpServer::route(const QByteArray &method, const QString &path, const QList<Response> &answers)
{
    QMutexLocker locker(&m_lock);
    // Setting the same method and path again replaces the answers and starts over at the first.
    m_sequences.insert(sequenceKey(method, path.toUtf8()), Sequence{answers, 0});
}

QList<LocalHttpServer::Request> LocalHttpServer::requests() const
{
    QMutexLocker locker(&m_lock);
    // A copy made under the lock, so callers can walk it while further requests arrive.
    return m_requests;
}

QStringList LocalHttpServer::targets() const
{
    QStringList result;
    for (const Request &request : requests())
        result.append(QString::fromLatin1(request.target));
    return result;
}

QList<LocalHttpServer::Request> LocalHttpServer::requestsFor(const QString &path) const
{
    QList<Request> matching;
    for (const Request &request : requests())
        if (QString::fromUtf8(request.target).endsWith(path))
            matching.append(request);
    return matching;
}

bool LocalHttpServer::waitForRequests(qsizetype count, int timeoutMs) const
{
    QMutexLocker locker(&m_lock);
    // A fixed point in time: wake-ups for an abandoned answer, which share the condition, do not
    // prolong the wait.
    const QDeadlineTimer deadline(timeoutMs);
    while (m_requests.size() < count)
        if (!m_arrived.wait(&m_lock, deadline))
            return m_requests.size() >= count;
    return true;
}

void LocalHttpServer::releaseHeldPieces()
{
    // A blocking call to the thread one is already on would deadlock, so a server on the caller's
    // thread is called directly.
    QMetaObject::invokeMethod(
        m_anchor.get(),
        [this] {
            // Set before resuming, since each continuation goes back through sendPieces, which
            // would otherwise hold the same piece again.
            m_released = true;
            for (const std::function<void()> &resume : std::exchange(m_held, {}))
                resume();
        },
        m_thread.isRunning() ? Qt::BlockingQueuedConnection : Qt::DirectConnection);
}

bool LocalHttpServer::waitForAbandonedAnswers(int count, int timeoutMs) const
{
    QMutexLocker locker(&m_lock);
    const QDeadlineTimer deadline(timeoutMs);
    while (m_abandoned < count)
        if (!m_arrived.wait(&m_lock, deadline))
            return m_abandoned >= count;
    return true;
}

void LocalHttpServer::accept()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { receive(socket); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
            noteClosed(socket);
            socket->deleteLater();
        });
    }
}

// Counts a close only between `answered` and `complete`. A client that leaves before its request
// was whole is not counted; one that gives up on a stalled or delayed answer is.
void LocalHttpServer::noteClosed(QTcpSocket *socket)
{
    // Closed by the client while its answer was on the way.
    if (!socket->property("answered").toBool() || socket->property("complete").toBool())
        return;
    QMutexLocker locker(&m_lock);
    ++m_abandoned;
    m_arrived.wakeAll();
}

// An exact target wins over a sequence, and a sequence with no answers falls through to the
// handler.
LocalHttpServer::Response LocalHttpServer::answerFor(const Request &request)
{
    {
        QMutexLocker locker(&m_lock);
        if (auto found = m_targets.constFind(QString::fromLatin1(request.target)); found != m_targets.constEnd())
            return *found;
        if (auto found = m_sequences.find(sequenceKey(request.method, request.path()));
            found != m_sequences.end() && !found->answers.isEmpty()) {
            // With two answers the indexes run 0, 1, 1, and so on.
            const Response response = found->answers.at(qMin(found->next, found->answers.size() - 1));
            ++found->next;
            return response;
        }
    }
    // Called after the lock is released, so a handler may itself call requests() or route(), which
    // take the same non-recursive mutex.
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
    // A request may arrive over several readyRead signals, so what came earlier is kept on the
    // socket.
    const QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    socket->setProperty("buffer", buffer);
    const std::optional<Request> request = completeRequest(buffer);
    if (!request)
        return;
    socket->setProperty("answered", true);
    {
        QMutexLocker locker(&m_lock);
        // Recorded before the answer goes out: a client that has its answer finds its request
        // already listed.
        m_requests.append(*request);
        m_arrived.wakeAll();
    }

    const Response response = answerFor(*request);
    if (response.stall)
        return;
    // The socket is the timer's context, so the answer is dropped if the socket is deleted during
    // the delay.
    if (response.delayMs > 0)
        QTimer::singleShot(response.delayMs, socket, [this, socket, response] { answer(socket, response); });
    else
        answer(socket, response);
}

void LocalHttpServer::answer(QTcpSocket *socket, const Response &response)
{
    // The server's own close is no abandoned answer.
    socket->setProperty("complete", response.closeWithoutReply);
    if (response.closeWithoutReply) {
        socket->disconnectFromHost();
        return;
    }
    QByteArray answer = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    answer += "Content-Type: " + response.contentType + "\r\n";
    if (response.isStreamed())
        answer += "Transfer-Encoding: chunked\r\n";
    else if (!response.omitLength)
        answer += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    // A browser under test must ask again rather than answer from its cache.
    answer += "Cache-Control: no-store\r\nConnection: close\r\n";
    for (const auto &[name, value] : response.headers)
        answer += name + ": " + value + "\r\n";
    socket->write(answer + "\r\n");
    if (response.isStreamed()) {
        auto stream = std::make_shared<Stream>(Stream{response});
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket, stream] {
            if (!stream->waiting)
                sendPieces(socket, stream);
        });
        sendPieces(socket, stream);
        return;
    }
    // A large body goes out a piece at a time as the client takes it, so one answer never
    // holds the server's thread for long.
    const QByteArray body = response.body;
    // connect() stores a copy of `feed`, so the offset is shared to keep both copies at the same
    // place.
    auto sent = std::make_shared<qsizetype>(0);
    // Of a 10 MiB body the first call queues four pieces, and the rest follow as bytesWritten
    // reports room. An empty body goes straight to the close.
    const auto feed = [socket, body, sent] {
        while (*sent < body.size() && socket->bytesToWrite() < 4 * bodyPiece) {
            const qsizetype size = qMin(bodyPiece, body.size() - *sent);
            socket->write(body.constData() + *sent, size);
            *sent += size;
        }
        // bytesWritten keeps coming while the queued rest drains after disconnectFromHost(), so
        // the close is asked for once. `complete` therefore means fully queued, not received.
        if (*sent >= body.size() && socket->property("closing").isNull()) {
            socket->setProperty("closing", true);
            socket->setProperty("complete", true);
            socket->disconnectFromHost();
        }
    };
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, feed);
    feed();
}

// Entered from answer(), from bytesWritten, after a pause and after a release; each entry goes on
// from `next` until the queue is full, a wait begins or the pieces run out.
void LocalHttpServer::sendPieces(QTcpSocket *socket, const std::shared_ptr<Stream> &stream)
{
    const Response &response = stream->response;
    const qsizetype total = response.pieces.size() * response.repeatPieces;
    while (stream->next < total && socket->bytesToWrite() < 4 * bodyPiece) {
        // A flush below may come back here through bytesWritten and start a pause: it holds.
        if (stream->waiting)
            return;
        // The default of -1 equals no index, so nothing is held.
        if (stream->next == response.holdFrom && !m_released) {
            stream->waiting = true;
            // The list is not tied to the socket's life, hence the QPointer: the client may be
            // gone by the time of the release.
            m_held.append([this, socket = QPointer(socket), stream] {
                stream->waiting = false;
                if (socket)
                    sendPieces(socket, stream);
            });
            return;
        }
        if (stream->next > 0 && response.pieceDelayMs > 0 && !stream->paused) {
            stream->waiting = stream->paused = true;
            QTimer::singleShot(response.pieceDelayMs, socket, [this, socket, stream] {
                stream->waiting = false;
                sendPieces(socket, stream);
            });
            return;
        }
        // Cleared so that the following piece gets a pause of its own.
        stream->paused = false;
        const QByteArray &piece = response.pieces.at(stream->next % response.pieces.size());
        ++stream->next;
        // A chunk of size zero would end the body in chunked encoding. The empty piece still
        // counts in `next`.
        if (piece.isEmpty())
            continue;
        // The size is in hexadecimal: a piece of 26 bytes is announced as "1a".
        socket->write(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
        socket->flush();
    }
    // Pieces remain when the queue is full, and bytesWritten brings the stream back. `done` is
    // already set when a nested call from the flush finished it.
    if (stream->next < total || stream->done)
        return;
    stream->done = true;
    if (!response.cutOff)
        socket->write("0\r\n\r\n");
    socket->setProperty("complete", true);
    socket->disconnectFromHost();
}
