#pragma once

#include <QByteArray>
#include <QProcess>
#include <QSize>

// An X server of the test's own (Xvfb), stopped when the object goes.
//
//     if (!PrivateXServer::isInstalled())
//         GTEST_SKIP() << "Xvfb is not installed";
//     PrivateXServer server;
//     ASSERT_FALSE(server.display().isEmpty());
//     server.makeCurrent(); // programs started from here on inherit it
class PrivateXServer {
public:
    explicit PrivateXServer(QSize screen = {1280, 800});
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer &) = delete;
    PrivateXServer &operator=(const PrivateXServer &) = delete;

    static bool isInstalled();
    // ":N", empty when the server did not start.
    const QByteArray &display() const { return m_display; }
    // Points DISPLAY at this server until the object goes; the previous value is put back then.
    void makeCurrent();

private:
    QProcess m_server;
    QByteArray m_display;
    bool m_madeCurrent = false;
    QByteArray m_savedDisplay;
};
