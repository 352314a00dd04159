// The sign-in flows of VantoCreditsAccountStore: browser with loopback callback, and device
// code. One runs at a time; each publishes on the main thread only while it is the current one.
#include "VantoKit/Credits/VantoCreditsAccountStore.h"

#include "Platform/System/Bundle.h"
#include "VantoKit/Credits/VantoCreditsBrowser.h"
#include "VantoKit/Credits/VantoCreditsWork.h"
#include "VantoKit/Feedback/VantoFeedbackService.h"
#include "VantoKit/Foundation/Localization/VantoText.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Limits the wait for the browser's callback; redeeming the code afterwards is not counted.
constexpr double browserSignInSeconds = 180;
// The gateway's figures become time spans only within these bounds.
constexpr qint64 minDeviceExpirySeconds = 60;
// Also the upper bound of the first poll interval.
constexpr qint64 maxDeviceExpirySeconds = 3600;
// Without this floor an interval of 0 from the gateway would poll without a pause.
constexpr qint64 minPollSeconds = 3;
constexpr std::chrono::seconds slowDownStep{3};
constexpr std::chrono::seconds slowDownCeiling{20};

QString deniedText()
{
    return vantoText(u"Device connection was denied."_s, u"Cihaz bağlantısı reddedildi."_s, VantoLanguage::current());
}

QString expiredText()
{
    return vantoText(u"Device approval code expired."_s, u"Onay kodunun süresi doldu."_s, VantoLanguage::current());
}

} // namespace

// Does not wait for the old flow to end. That flow keeps its own reference to its task, sees the
// stop at its next check, and no longer counts as current once the member is reset, so it leaves
// the state of a later flow alone.
void VantoCreditsAccountStore::cancelPendingSignIn()
{
    if (m_activeSignInTask)
        m_activeSignInTask->stop.request_stop();
    m_activeSignInTask.reset();
    setIsSigningIn(false);
    setPendingConnectURL(std::nullopt);
    setPendingDeviceSignIn(std::nullopt);
}

void VantoCreditsAccountStore::startOneClickSignIn()
{
    // Has to come first: it also sets the signing-in flag to false, which would undo the next
    // line.
    cancelPendingSignIn();
    setIsSigningIn(true);
    setLastError(std::nullopt);
    // The member is set before the flow runs, since the flow compares its task with it to learn
    // whether it may publish.
    m_activeSignInTask = std::make_shared<SignInTask>();
    runBrowserSignIn(m_activeSignInTask, portalBase());
}

void VantoCreditsAccountStore::startDeviceSignIn()
{
    // A browser sign-in still running is ended as well; both kinds share one task slot.
    cancelPendingSignIn();
    setIsSigningIn(true);
    setLastError(std::nullopt);
    m_activeSignInTask = std::make_shared<SignInTask>();
    runDeviceSignIn(m_activeSignInTask);
}

// The parameters are taken by value because the coroutine outlives its caller's statement;
// references could dangle after the first suspension.
VantoTask<> VantoCreditsAccountStore::runBrowserSignIn(std::shared_ptr<SignInTask> task, QString portalBase)
{
    const std::stop_token stop = task->stop.get_token();
    // Called on the worker; the address is shown on the main thread, by this flow only.
    const auto onConnectURLReady = [store = QPointer(this), task](const QUrl &url) {
        // Queued, so the worker goes on to open the browser without waiting. Whether the store
        // still exists and the flow is still current is checked on the main thread, when the
        // lambda runs.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [store, task, url] {
                if (store && store->isCurrent(task))
                    store->setPendingConnectURL(url);
            },
            Qt::QueuedConnection);
    };
    // The two flags open the browser but leave out the manager's own refresh, which this coroutine
    // does below without blocking a thread.
    auto signingIn = runCreditsWork([manager = m_manager, portalBase, onConnectURLReady, stop] {
        return manager->startOneClickSignIn(portalBase, browserSignInSeconds, true, false, onConnectURLReady, stop);
    });
    const auto signedIn = co_await signingIn;
    if (std::holds_alternative<QString>(signedIn)) {
        // The manager saved the token; the account comes from the file.
        const QFuture<void> refreshed = refresh();
        co_await refreshed;
    } else if (const auto &failure = std::get<VantoCreditsFailure>(signedIn); !failure.cancelled && !stop.stop_requested())
        setLastError(failure.description);

    // After a cancel or a restart these fields belong to another flow or are already cleared, so
    // they are touched only while this task is the current one.
    if (isCurrent(task)) {
        setIsSigningIn(false);
        setPendingConnectURL(std::nullopt);
        m_activeSignInTask.reset();
    }
}

// Asks the gateway for a code, shows it with the approval page, then polls until an answer, a
// failure, a stop or the deadline. Each way out passes through finish, so the signing-in state is
// cleared in one place.
VantoTask<> VantoCreditsAccountStore::runDeviceSignIn(std::shared_ptr<SignInTask> task)
{
    const std::stop_token stop = task->stop.get_token();
    // A cancelled flow publishes nothing; a replaced one leaves the new flow's state alone.
    const auto finish = [this, task, stop](const std::optional<QString> &error) {
        if (error && !stop.stop_requested())
            setLastError(error);
        if (isCurrent(task)) {
            setIsSigningIn(false);
            setPendingDeviceSignIn(std::nullopt);
            m_activeSignInTask.reset();
        }
    };
    // No text means that the flow ends silently, as a cancel is not shown as an error.
    const auto failureText = [](const VantoCreditsFailure &failure) {
        return failure.cancelled ? std::nullopt : std::optional(failure.description);
    };

    const QString clientName = VantoFeedbackService::resolvedCurrentAppName(Platform::Bundle::main(), u"Tavenmoor"_s);
    auto starting = runCreditsWork([manager = m_manager, clientName, stop] { return manager->startDeviceSignIn(clientName, stop); });
    const auto started = co_await starting;
    if (const auto *failure = std::get_if<VantoCreditsFailure>(&started)) {
        finish(failureText(*failure));
        co_return;
    }
    // The stop may arrive after the gateway has answered; without this check a cancelled sign-in
    // would still show its code and open the browser.
    if (stop.stop_requested()) {
        finish(std::nullopt);
        co_return;
    }
    const VantoDeviceSignInStart start = std::get<VantoDeviceSignInStart>(started);
    setPendingDeviceSignIn(start);
    if (const std::optional<QUrl> page = start.approvalPage())
        VantoCreditsBrowser::open(*page);

    // An expiry of 10 seconds becomes 60, 900 stays, 86400 becomes 3600. The steady clock keeps
    // the deadline right when the system time is changed.
    const auto deadline = m_clock->steadyNow() +
                          std::chrono::seconds(std::clamp(start.expiresIn, minDeviceExpirySeconds, maxDeviceExpirySeconds));
    std::chrono::seconds interval(std::clamp(start.interval, minPollSeconds, maxDeviceExpirySeconds));
    // The deadline is checked only before a pause, so the last poll can come up to one interval
    // after it.
    while (m_clock->steadyNow() < deadline) {
        if (stop.stop_requested())
            break;
        // The pause comes before the poll, so the first poll is one interval after the start. The
        // sleep is not given the stop, hence the check after it: a cancel ends the loop once the
        // pause is over.
        const QFuture<void> pause = m_sleeper->sleep(interval);
        co_await pause;
        if (stop.stop_requested())
            break;
        auto polling = runCreditsWork(
            [manager = m_manager, deviceCode = start.deviceCode, stop] { return manager->pollDeviceSignIn(deviceCode, stop); });
        const auto polled = co_await polling;
        // A failed poll ends the sign-in; it is not retried.
        if (const auto *failure = std::get_if<VantoCreditsFailure>(&polled)) {
            finish(failureText(*failure));
            co_return;
        }
        switch (std::get<VantoDevicePollResult>(polled).kind) {
        case VantoDevicePollResult::Kind::pending:
            // Continues the while loop, not the switch, so the deadline is checked again.
            continue;
        case VantoDevicePollResult::Kind::slowDown:
            // From 5 seconds, repeated requests to slow down give 8, 11, 14, 17 and then 20, where
            // it stays.
            interval = std::min(interval + slowDownStep, slowDownCeiling);
            continue;
        case VantoDevicePollResult::Kind::denied:
            finish(deniedText());
            co_return;
        case VantoDevicePollResult::Kind::expired:
            finish(expiredText());
            co_return;
        // The used code disappears before the refresh, while the signing-in flag stays on until
        // finish, after the account has been reloaded.
        case VantoDevicePollResult::Kind::approved:
            // The manager saved the token; the account comes from the file.
            if (isCurrent(task))
                setPendingDeviceSignIn(std::nullopt);
            const QFuture<void> refreshed = refresh();
            co_await refreshed;
            finish(std::nullopt);
            co_return;
        }
    }
    // Reached after a stop, which stays silent, or past the deadline, which reads the same as the
    // gateway's own expiry.
    finish(stop.stop_requested() ? std::nullopt : std::optional(expiredText()));
}
