#include "Platform/Session/SessionModule.h"

#include "Platform/Desktop/Dock.h"
#include "Platform/Messaging/DistributedNotifications.h"
#include "Platform/System/Bundle.h"
#include "Platform/System/LoadableModule.h"
#include "Platform/System/WarnOnce.h"
#include "Platform/X11/WindowClose.h"
#include "Platform/X11/WindowFocus.h"

#include <QFileInfo>

// These definitions take the place of PlatformSession's in a program that links them: each
// opens libparvel-session.so beside the program when it is first called and hands the call on.
// Without the module the program behaves as it does without a session bus, an X display or a dock, and says once why.
namespace Platform {
namespace {

const PlatformSessionInterface *session()
{
    static const PlatformSessionInterface *const loaded = [] () -> const PlatformSessionInterface * {
        const QStringList folders{QFileInfo(Bundle::executablePathOfProcess()).absolutePath()};
        QString error;
        const auto entry = reinterpret_cast<PlatformSessionEntry>(
            loadModuleEntry(folders, SessionModule::file, SessionModule::entryName, &error));
        const PlatformSessionInterface *candidate = entry ? entry() : nullptr;
        if (candidate && candidate->version == SessionModule::interfaceVersion)
            return candidate;
        if (entry)
            error = QStringLiteral("%1 has another interface version").arg(QLatin1String(SessionModule::file));
        warnOnce(QStringLiteral("Notifications, window focus and the dock are not available: %1").arg(error));
        return nullptr;
    }();
    return loaded;
}

// What a desktop without a dock answers.
class NoDock final : public Dock {
public:
    bool isAvailable() const override { return false; }
    std::optional<QStringList> favorites() const override { return std::nullopt; }
    std::optional<QString> setFavorites(const QStringList &) override
    {
        return QStringLiteral("this desktop has no dock to pin to");
    }
};

} // namespace

void DistributedNotificationCenter::post(const QString &name, const QString &object)
{
    // The module's post does nothing without a session bus either; it is not loaded for that.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return;
    if (const PlatformSessionInterface *loaded = session())
        loaded->postNotification(name, object);
}

int WindowFocus::activateWindowsOf(const QList<qint32> &pids)
{
    const PlatformSessionInterface *loaded = session();
    return loaded ? loaded->activateWindowsOf(pids) : 0;
}

int WindowFocus::windowCountOf(const QList<qint32> &pids)
{
    const PlatformSessionInterface *loaded = session();
    return loaded ? loaded->windowCountOf(pids) : 0;
}

int WindowClose::requestClose(const QList<qint32> &pids)
{
    const PlatformSessionInterface *loaded = session();
    return loaded ? loaded->requestClose(pids) : 0;
}

Dock &Dock::current()
{
    static NoDock none;
    const PlatformSessionInterface *loaded = session();
    return loaded ? *loaded->dock() : none;
}

} // namespace Platform
