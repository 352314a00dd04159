#pragma once

#include <QObject>

class QSocketNotifier;

// Termination signals as polite quit requests: SIGTERM, SIGINT and SIGHUP are caught, the
// handler only writes a byte to a pipe, and the event loop turns it into a signal, so the
// program quits through its ordinary path (children asked to end, records removed). The
// handlers stay installed when the listener goes: from then on, while the program finishes
// quitting, further requests change nothing.
namespace Platform {

class QuitRequestListener : public QObject {
    Q_OBJECT
public:
    // Installs the handlers; make one listener per process, and let it live until the
    // program's quit is under way.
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
