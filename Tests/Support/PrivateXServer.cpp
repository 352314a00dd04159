#include "Support/PrivateXServer.h"

#include <QStandardPaths>

PrivateXServer::PrivateXServer(QSize screen)
{
    if (!isInstalled())
        return;
    m_server.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                    // Clients come and go (xdotool, screen grabs): a reset in between would refuse them.
                    QStringLiteral("-noreset"),
                    QStringLiteral("-screen"), QStringLiteral("0"),
                    QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height())});
    // Xvfb writes the display number once it accepts connections.
    if (m_server.waitForReadyRead(20000))
        m_display = ':' + m_server.readLine().trimmed();
}

PrivateXServer::~PrivateXServer()
{
    m_server.kill();
    m_server.waitForFinished();
}

bool PrivateXServer::isInstalled() { return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty(); }
