#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <chrono>
#include <optional>

namespace Platform {

// Tells when an application of this user starts or ends, any application, a clone or not.
class ApplicationEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Nothing is reported before this.
    virtual void start() = 0;

signals:
    void applicationLaunched(qint32 pid);
    void applicationTerminated(qint32 pid);
};

// The stand-in for the desktop's launch and end notifications, which this system lacks: a
// look at the running applications (RunningApplications) every `interval`, reporting what
// came and went since the look before.
class PolledApplicationEvents final : public ApplicationEvents {
    Q_OBJECT
public:
    explicit PolledApplicationEvents(std::chrono::milliseconds interval = std::chrono::seconds(2), QObject *parent = nullptr);

    // Takes the first look, which only remembers, then looks on every interval. Those looks
    // read the processes on a worker thread: the owner's thread only hears what changed.
    void start() override;
    // One look now, on the calling thread.
    void look();

    // What one look found against the look before.
    struct Changes {
        QSet<qint32> running;
        QList<qint32> launched;
        QList<qint32> terminated;
    };

private:
    void lookInBackground();
    void apply(Changes changes);

    QTimer m_timer;
    bool m_started = false;
    bool m_looking = false;
    quint64 m_looks = 0;
    // The processes that ran an application at the last look, none before the first.
    std::optional<QSet<qint32>> m_running;
};

} // namespace Platform
