#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>

#include <functional>
#include <memory>

class QTcpServer;
class QTcpSocket;

// The tests' scripted HTTP/1.1 server on 127.0.0.1 (a port the system picks). It runs on a
// thread of its own, so it answers while the code under test blocks the test's thread; a test
// whose code under test waits in an event loop on the test's thread, with time limits short
// enough that scheduling could matter, may have it served by that loop instead.
// Answers come from routes (a fixed target, or a method and path with one answer or a
// sequence of them), else from the handler, else 404. Every request is recorded as it
// arrived. One request per connection, which is closed after the answer. An answer may be
// streamed: its pieces go out one by one in chunked transfer encoding, each flushed, with
// pauses between them, and may wait for the test to release them.
class LocalHttpServer {
public:
    struct Request {
        QByteArray method;
        // As sent: a path with query, or a whole address when sent to a proxy.
        QByteArray target;
        // Names in lower case.
        QMap<QByteArray, QByteArray> headers;
        // As many bytes as Content-Length announced.
        QByteArray body;

        // The target without its query.
        QByteArray path() const { return target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?')); }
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
        // Wait this long before answering.
        int delayMs = 0;
        // Close the connection without sending anything.
        bool closeWithoutReply = false;

        // A streamed body instead of `body`: each piece is one chunk (an empty one is left
        // out); the whole list is sent `repeatPieces` times, so a long body is never held whole.
        QList<QByteArray> pieces = {};
        qsizetype repeatPieces = 1;
        // Pause before every piece but the first.
        int pieceDelayMs = 0;
        // The pieces from this one (counted over the repeats) on wait for releaseHeldPieces().
        qsizetype holdFrom = -1;
        // The connection closes after the pieces without the closing chunk: a body cut off.
        bool cutOff = false;

        bool isStreamed() const { return !pieces.isEmpty(); }
    };
    // Runs on the server's thread.
    using Handler = std::function<Response(const Request &)>;
    enum class Thread { own, callers };

    explicit LocalHttpServer(Handler handler = {}, Thread thread = Thread::own);
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer &) = delete;
    LocalHttpServer &operator=(const LocalHttpServer &) = delete;

    quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>"
    QString baseUrl() const;
    // The base address followed by the path.
    QString url(const QString &path) const;

    // Answers every request for exactly this target (path with query), whatever its method.
    void route(const QString &target, const Response &response);
    // Answers requests of `method` for `path` (any query) with the answers in turn; the
    // last one repeats.
    void route(const QByteArray &method, const QString &path, const QList<Response> &answers);
    void route(const QByteArray &method, const QString &path, const Response &response)
    {
        route(method, path, QList<Response>{response});
    }

    QList<Request> requests() const;
    // The targets of the requests, in the order they came.
    QStringList targets() const;
    // The requests whose target ends with `path` (a proxy sees whole addresses).
    QList<Request> requestsFor(const QString &path) const;
    // Waits until at least `count` requests have arrived; false when they did not in time.
    bool waitForRequests(qsizetype count, int timeoutMs = 10000) const;

    // Lets every held piece go, now and later.
    void releaseHeldPieces();
    // Waits until the client has closed at least `count` connections before their answer was
    // complete (it stopped reading); false when it did not in time.
    bool waitForAbandonedAnswers(int count, int timeoutMs = 60000) const;

private:
    struct Sequence {
        QList<Response> answers;
        qsizetype next = 0;
    };
    struct Stream;

    void accept();
    void receive(QTcpSocket *socket);
    Response answerFor(const Request &request);
    void answer(QTcpSocket *socket, const Response &response);
    void sendPieces(QTcpSocket *socket, const std::shared_ptr<Stream> &stream);
    void noteClosed(QTcpSocket *socket);

    Handler m_handler;
    QThread m_thread;
    std::unique_ptr<QObject> m_anchor;    // lives on m_thread; the server is its child
    QTcpServer *m_server = nullptr;
    quint16 m_port = 0;

    mutable QMutex m_lock;
    mutable QWaitCondition m_arrived;
    QHash<QString, Response> m_targets;
    QHash<QString, Sequence> m_sequences;    // "METHOD path"
    QList<Request> m_requests;
    int m_abandoned = 0;

    // Touched on the server's thread only.
    bool m_released = false;
    QList<std::function<void()>> m_held;
};
