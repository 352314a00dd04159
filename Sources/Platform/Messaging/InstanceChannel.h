#pragma once

#include <QObject>
#include <QStringList>

#include <chrono>

// Routes a second start of a program to the instance that already runs, as the desktop does
// for a running application: the first instance owns a name on the session bus, and a later
// start hands it the files and addresses it was opened with (or, with none, a reopen).
namespace Platform {

class InstanceChannel : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.tavenmoor.InstanceChannel")
public:
    explicit InstanceChannel(QObject *parent = nullptr);
    ~InstanceChannel() override;

    // A bus name made only of letters, digits and underscores after `prefix`, from any text.
    // Inline: a program that only names its instance (the launcher's in-place start) links
    // nothing of the bus.
    static QString serviceName(const QString &prefix, const QString &key)
    {
        QString safe;
        for (const QChar c : key) {
            const char16_t u = c.unicode();
            const bool plain = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
            safe += plain ? c : QChar(u'_');
        }
        // Elements of a bus name must not begin with a digit.
        return prefix + QLatin1Char('.') + QLatin1Char('i') + safe;
    }

    // Whether there is a session bus to claim names on.
    static bool isAvailable();
    // Owns the name. False when another process owns it, or without a session bus.
    bool claim(const QString &serviceName);
    // Gives the items (none: a reopen) to the process that owns the name now, waiting for its
    // answer as long as it takes, up to `answerWait`. True when it answered, or is still there
    // without answering yet (busy: the request waits in its queue and is read once it is
    // free). False when nobody owns the name, the owner ended before it answered, or it
    // refused the request.
    static bool forward(const QString &serviceName, const QStringList &openedItems,
                        std::chrono::milliseconds answerWait = std::chrono::seconds(20));

signals:
    void openRequested(const QStringList &items);
    void reopenRequested();

public slots:
    Q_SCRIPTABLE void Open(const QStringList &items);
    Q_SCRIPTABLE void Reopen();

private:
    QString m_claimed;
};

} // namespace Platform
