#include "Support/PrivateXServer.h"

#include <QStandardPaths>

using namespace Qt::StringLiterals;

PrivateXServer::PrivateXServer(QSize screen)
{
    if (!isInstalled())
        return;
    m_server.start(u"Xvfb"_s, {u"-displayfd"_s, u"1"_s, u"-nolisten"_s, u"tcp"_s,
                               // Clients come and go (xdotool, screen grabs): a reset in between would refuse them.
                               u"-noreset"_s, u"-screen"_s, u"0"_s, u"%1x%2x24"_s.arg(screen.width()).arg(screen.height())});
    // Xvfb writes the display number once it accepts connections.
    if (m_server.waitForReadyRead(30000))
        m_display = ':' + m_server.readLine().trimmed();
}

PrivateXServer::~PrivateXServer()
{
    m_server.kill();
    m_server.waitForFinished();
    if (!m_madeCurrent)
        return;
    if (m_savedDisplay.isNull())
        qunsetenv("DISPLAY");
    else
        qputenv("DISPLAY", m_savedDisplay);
}

void PrivateXServer::makeCurrent()
{
    if (!m_madeCurrent)
        m_savedDisplay = qgetenv("DISPLAY");
    m_madeCurrent = true;
    qputenv("DISPLAY", m_display);
}

bool PrivateXServer::isInstalled() { return !QStandardPaths::findExecutable(u"Xvfb"_s).isEmpty(); }
