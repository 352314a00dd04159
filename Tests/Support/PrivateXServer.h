#pragma once

#include <QByteArray>
#include <QProcess>
#include <QSize>

// An X server of the test's own (Xvfb), stopped when the object goes.
class PrivateXServer {
public:
    explicit PrivateXServer(QSize screen = {1280, 800});
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer &) = delete;
    PrivateXServer &operator=(const PrivateXServer &) = delete;

    static bool isInstalled();
    // ":N", empty when the server did not start.
    const QByteArray &display() const { return m_display; }

private:
    QProcess m_server;
    QByteArray m_display;
};
