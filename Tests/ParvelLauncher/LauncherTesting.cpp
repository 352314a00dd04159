#include "LauncherTesting.h"

#include "Platform/Files/Files.h"
#include "Platform/Formats/Json.h"
#include "Support/Programs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <csignal>

namespace LauncherTesting {

bool waitUntil(const std::function<bool()> &condition, int limitMilliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > limitMilliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

void writeConfig(const QString &path, const CloneLaunchConfig &config)
{
    Platform::writeFileAtomically(path, Json::encodePretty(config.toJson()));
}

LocalHttpServer::LocalHttpServer(Handler handler, QObject *parent)
    : QObject(parent), m_handler(std::move(handler)), m_server(new QTcpServer(this))
{
    m_server->listen(QHostAddress::LocalHost, 0);
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        }
    });
}

LocalHttpServer::~LocalHttpServer() = default;

quint16 LocalHttpServer::port() const { return m_server->serverPort(); }

QString LocalHttpServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
}

QList<LocalHttpServer::Request> LocalHttpServer::requestsFor(const QString &path) const
{
    QList<Request> matching;
    for (const Request &request : m_requests)
        if (QString::fromUtf8(request.target).endsWith(path))
            matching.append(request);
    return matching;
}

void LocalHttpServer::serve(QTcpSocket *socket)
{
    // One request per read is enough for what the tests send (GET without a body).
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        socket->setProperty("buffer", buffer);
        return;
    }
    socket->setProperty("buffer", buffer.mid(end + 4));
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    Request request;
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.target = first.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines.at(i).indexOf(':');
        if (colon > 0)
            request.headers.insert(lines.at(i).left(colon).trimmed().toLower(), lines.at(i).mid(colon + 1).trimmed());
    }
    m_requests.append(request);
    const Response response = m_handler(request);
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(response.status) + " OK\r\n";
    reply += "Content-Type: " + response.contentType + "\r\n";
    reply += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    reply += "Cache-Control: no-store\r\nConnection: close\r\n";
    for (const auto &[name, value] : response.headers)
        reply += name + ": " + value + "\r\n";
    reply += "\r\n" + response.body;
    socket->write(reply);
    socket->disconnectFromHost();
}

BackgroundProcess::BackgroundProcess(QString program, QStringList arguments, QMap<QString, QString> environment)
{
    m_process.setProgram(program);
    m_process.setArguments(arguments);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (auto it = environment.begin(); it != environment.end(); ++it)
        env.insert(it.key(), it.value());
    m_process.setProcessEnvironment(env);
    m_process.setStandardOutputFile(QProcess::nullDevice());
    QObject::connect(&m_process, &QProcess::readyReadStandardError, [this] { m_stderr += m_process.readAllStandardError(); });
}

BackgroundProcess::~BackgroundProcess()
{
    if (isRunning()) {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
}

bool BackgroundProcess::start()
{
    m_process.start();
    return m_process.waitForStarted(30000);
}

void BackgroundProcess::signal(int signalNumber)
{
    if (isRunning())
        ::kill(pid_t(pid()), signalNumber);
}

bool BackgroundProcess::waitForExit(int limitMilliseconds)
{
    return waitUntil([this] { return !isRunning(); }, limitMilliseconds);
}

QString BackgroundProcess::standardError()
{
    m_stderr += m_process.readAllStandardError();
    return QString::fromUtf8(m_stderr);
}

QString launcherPath() { return TestPrograms::path(QStringLiteral("parvel-launcher")); }

} // namespace LauncherTesting
