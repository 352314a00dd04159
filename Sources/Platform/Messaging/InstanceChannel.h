#pragma once

#include <QObject>
#include <QStringList>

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
    static QString serviceName(const QString &prefix, const QString &key);

    // Owns the name. False when another process owns it, or without a session bus.
    bool claim(const QString &serviceName);
    // Gives the items (none: a reopen) to the owner of the name. False when nobody took them.
    static bool forward(const QString &serviceName, const QStringList &openedItems);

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
