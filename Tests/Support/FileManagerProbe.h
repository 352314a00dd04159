#pragma once

#include <QProcess>
#include <QString>

// The stand-in desktop file manager (the filemanager-probe program) on the session bus: it
// answers for the file manager and reports every request it gets as one line, such as
// "ShowItems file:///tmp/a%20b". Needs a session bus (PrivateSessionBus).
class FileManagerProbe {
public:
    FileManagerProbe();
    ~FileManagerProbe();
    FileManagerProbe(const FileManagerProbe &) = delete;
    FileManagerProbe &operator=(const FileManagerProbe &) = delete;

    // It owns the file manager's name on the bus and listens.
    bool isReady() const { return m_ready; }
    // The next request; empty when none comes within ten seconds.
    QString nextRequest();
    // Whether a request comes within `milliseconds`.
    bool hearsWithin(int milliseconds);
    // A request as the probe reports it: the method and the path's file URI.
    static QString request(const QString &method, const QString &path);

private:
    QProcess m_process;
    bool m_ready = false;
};
