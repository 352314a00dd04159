#pragma once

#include "ParvelCore/Model/CloneLaunchConfig.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

class QTcpServer;
class QTcpSocket;

namespace LauncherTesting {

// Runs the event loop until the condition holds; false when it still does not after the
// limit (a safety net against a hang, not a measurement).
bool waitUntil(const std::function<bool()> &condition, int limitMilliseconds = 90000);

// Writes a configuration as its shortcut carries it.
void writeConfig(const QString &path, const CloneLaunchConfig &config);

// A small HTTP/1.1 server on 127.0.0.1 that answers from the test's event loop and keeps
// every request it received.
class LocalHttpServer : public QObject {
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QByteArray target;  // as sent: a path, or a whole address when sent to a proxy
        QMap<QByteArray, QByteArray> headers; // names in lower case
    };
    struct Response {
        int status = 200;
        QByteArray contentType = "text/html; charset=utf-8";
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
    };
    using Handler = std::function<Response(const Request &)>;

    explicit LocalHttpServer(Handler handler, QObject *parent = nullptr);
    ~LocalHttpServer() override;

    quint16 port() const;
    QString url(const QString &path) const;
    QList<Request> requests() const { return m_requests; }
    // The requests whose target ends with `path` (a proxy sees whole addresses).
    QList<Request> requestsFor(const QString &path) const;

private:
    void serve(QTcpSocket *socket);

    Handler m_handler;
    QTcpServer *m_server;
    QList<Request> m_requests;
};

// A launcher (or any program) run in the background while the test's event loop goes on.
class BackgroundProcess {
public:
    explicit BackgroundProcess(QString program, QStringList arguments = {}, QMap<QString, QString> environment = {});
    ~BackgroundProcess();

    bool start();
    qint64 pid() const { return m_process.processId(); }
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    void signal(int signalNumber);
    // Waits (serving the event loop) for the end; false when it does not end in time.
    bool waitForExit(int limitMilliseconds = 90000);
    int exitCode() const { return m_process.exitCode(); }
    bool crashed() const { return m_process.exitStatus() == QProcess::CrashExit; }
    QString standardError();

private:
    QProcess m_process;
    QByteArray m_stderr;
};

QString launcherPath();

} // namespace LauncherTesting
