/*
 * Answers text queries over a local socket with the screen position and one property of widgets
 * found by object name. The start function listens only when the environment variable names a
 * path. Each connection then passes its complete lines to answer() and writes the reply back on
 * the same socket.
 */
#include "Parvel/App/WidgetProbe.h"

#include <QApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace WidgetProbe {
namespace {

QByteArray answer(const QByteArray &line)
{
    const QList<QByteArray> words = line.trimmed().split(' ');
    const QString name = QString::fromUtf8(words.value(0));
    const QByteArray property = words.value(1, "text");
    QByteArray out;
    for (QWidget *widget : QApplication::allWidgets()) {
        if (widget->objectName() != name || !widget->isVisible())
            continue;
        // A widget scrolled or clipped out of sight still counts as visible in Qt, but its visible
        // region is empty.
        const QRect shown = widget->visibleRegion().boundingRect();
        if (shown.isEmpty())
            continue;
        const QRect global(widget->mapToGlobal(shown.topLeft()), shown.size());
        QString value = widget->property(property.constData()).toString();
        // A tab or newline inside the value would break the tab-separated, one-line reply.
        value.replace(u'\n', u' ').replace(u'\t', u' ');
        out += QByteArray::number(global.x()) + ' ' + QByteArray::number(global.y()) + ' ' + QByteArray::number(global.width()) +
               ' ' + QByteArray::number(global.height()) + '\t' + value.toUtf8() + '\n';
    }
    return out + '\n';
}

} // namespace
} // namespace WidgetProbe

// Runs once the application object exists; the server lives as long as it.
static void startWidgetProbe()
{
    const QString path = qEnvironmentVariable(WidgetProbe::environmentVariable);
    if (path.isEmpty())
        return;
    auto *server = new QLocalServer(QCoreApplication::instance());
    // Set before listen(), because the option applies when the socket is created.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
        qWarning("widget probe: cannot listen at %s", qPrintable(path));
        return;
    }
    QObject::connect(server, &QLocalServer::newConnection, server, [server] {
        while (QLocalSocket *socket = server->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket] {
                // A line that has arrived only in part stays buffered until its newline comes.
                while (socket->canReadLine())
                    socket->write(WidgetProbe::answer(socket->readLine()));
            });
        }
    });
}
Q_COREAPP_STARTUP_FUNCTION(startWidgetProbe)
