/*
 * Runs Xvfb on a display number the server picks itself and keeps DISPLAY pointed at it until
 * destruction.
 */
#include "Support/PrivateDisplay.h"

#include <QStandardPaths>

using namespace Qt::StringLiterals;

PrivateDisplay::PrivateDisplay()
    : m_savedDisplay(qgetenv("DISPLAY"))
{
    if (QStandardPaths::findExecutable(u"Xvfb"_s).isEmpty())
        return;
    // The server names its display on the descriptor given once it accepts connections.
    m_server.start(u"Xvfb"_s, {u"-displayfd"_s, u"1"_s, u"-nolisten"_s, u"tcp"_s, u"-screen"_s, u"0"_s, u"1024x768x24"_s});
    if (!m_server.waitForReadyRead(30000))
        return;
    // Xvfb prints the bare number, so "99\n" becomes ":99".
    m_display = ':' + m_server.readLine().trimmed();
    qputenv("DISPLAY", m_display);
}

PrivateDisplay::~PrivateDisplay()
{
    m_server.kill();
    m_server.waitForFinished();
    // Null means DISPLAY was unset before, so it is unset again.
    if (m_savedDisplay.isNull())
        qunsetenv("DISPLAY");
    else
        qputenv("DISPLAY", m_savedDisplay);
}
