#pragma once

#include <QObject>

class QSocketNotifier;

// Termination signals as polite quit requests: SIGTERM, SIGINT and SIGHUP are caught, the
// handler only writes a byte to a pipe, and the event loop turns it into a signal, so the
// program quits through its ordinary path (children asked to end, records removed).
namespace Platform {

class QuitRequestListener : public QObject {
    Q_OBJECT
public:
    // Installs the handlers; make one listener per process.
    explicit QuitRequestListener(QObject *parent = nullptr);
    ~QuitRequestListener() override;

signals:
    // Once per signal received.
    void quitRequested(int signalNumber);

private:
    void drain();

    QSocketNotifier *m_notifier = nullptr;
};

} // namespace Platform
