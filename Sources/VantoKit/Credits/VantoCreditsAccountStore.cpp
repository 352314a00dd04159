/*
 * Holds the account state that an interface can watch, and changes it by running
 * VantoCreditsAccountManager's blocking calls on workers. The operations that wait are coroutines:
 * they hand the shared manager to a worker, await the result, then publish it through the setters
 * at the end. refresh is the centre: it reads the token, fetches the profile, then lists the
 * providers, and budget changes, a manual token and refreshIfStale all lead to it. m_isRefreshing
 * and m_isSavingBudget keep a second run of the same operation from starting. Health, warnings and
 * the current budget are not stored but worked out on each call.
 */
#include "VantoKit/Credits/VantoCreditsAccountStore.h"

#include "Platform/System/Bundle.h"
#include "VantoKit/Credits/VantoCreditsBrowser.h"
#include "VantoKit/Credits/VantoCreditsWork.h"
#include "VantoKit/Feedback/VantoFeedbackService.h"
#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/Foundation/State/VantoAssign.h"

#include <QCoreApplication>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

QString runningAppName()
{
    return VantoFeedbackService::resolvedCurrentAppName(Platform::Bundle::main(), u"Tavenmoor"_s);
}

std::optional<double> finite(std::optional<double> figure)
{
    return figure && std::isfinite(*figure) ? figure : std::nullopt;
}

// At least 0.8 of a cap; a ratio that is not a number never is.
bool nearCap(std::optional<double> ratio) { return ratio && *ratio >= 0.8; }

} // namespace

// The manager is itself a static object, so the shared_ptr gets a deleter that does nothing; the
// default one would delete an object that was never allocated with new.
VantoCreditsAccountStore &VantoCreditsAccountStore::shared()
{
    // Lives as long as the process, like the manager under it.
    static VantoCreditsAccountStore *const store = new VantoCreditsAccountStore(
        std::shared_ptr<VantoCreditsAccountManager>(&VantoCreditsAccountManager::shared(), [](VantoCreditsAccountManager *) {}));
    return *store;
}

VantoCreditsAccountStore::VantoCreditsAccountStore(std::shared_ptr<VantoCreditsAccountManager> manager,
                                                   std::shared_ptr<VantoClock> clock,
                                                   std::shared_ptr<VantoSleeper> sleeper, QObject *parent)
    : QObject(parent)
    , m_manager(std::move(manager))
    , m_clock(std::move(clock))
    , m_sleeper(std::move(sleeper))
{
    // A browser sign-in's worker waits up to three minutes: quitting must not wait for it.
    if (QCoreApplication *application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &VantoCreditsAccountStore::cancelPendingSignIn);
}

// Only asks the sign-in to stop and does not wait for it. Workers started by the other operations
// can go on, since they hold a share of the manager and not the store.
VantoCreditsAccountStore::~VantoCreditsAccountStore()
{
    if (m_activeSignInTask)
        m_activeSignInTask->stop.request_stop();
}

// ---- derived members -----------------------------------------------------------------------

QString VantoCreditsAccountStore::currentAppName() const
{
    if (m_profile && m_profile->currentAppBudget && !m_profile->currentAppBudget->app.isEmpty())
        return m_profile->currentAppBudget->app;
    return runningAppName();
}

std::optional<VantoAppBudgetStatus> VantoCreditsAccountStore::currentAppBudget() const
{
    if (!m_profile)
        return std::nullopt;
    // The gateway's pick comes first. Otherwise the list is searched for the running application's
    // name without regard to case, and the first match wins.
    if (m_profile->currentAppBudget)
        return m_profile->currentAppBudget;
    const QString name = runningAppName();
    for (const VantoAppBudgetStatus &budget : m_profile->appBudgets.value_or(QList<VantoAppBudgetStatus>()))
        if (budget.app.compare(name, Qt::CaseInsensitive) == 0)
            return budget;
    return std::nullopt;
}

QList<VantoBudgetWarning> VantoCreditsAccountStore::budgetWarnings() const
{
    return m_profile ? m_profile->budgetWarnings.value_or(QList<VantoBudgetWarning>()) : QList<VantoBudgetWarning>();
}

VantoCreditsHealthStatus VantoCreditsAccountStore::healthStatus() const
{
    using Health = VantoCreditsHealthStatus;
    // The checks run from worst to mildest and the first hit decides, so a spent balance is
    // critical even when the low-balance flag is set too. Being signed in without a profile counts
    // as disconnected, since there are no figures to judge.
    if (!m_isSignedIn || !m_profile)
        return Health::disconnected;
    const std::optional<VantoAppBudgetStatus> budget = currentAppBudget();
    const QList<VantoBudgetWarning> warnings = budgetWarnings();
    if (m_profile->availableMicros <= 0 || (budget && budget->exceeded))
        return Health::critical;
    if (std::any_of(warnings.cbegin(), warnings.cend(), [](const VantoBudgetWarning &warning) { return warning.isCritical(); }))
        return Health::critical;
    if (m_profile->lowBalance)
        return Health::warning;
    // A daily ratio of 0.8 is already a warning and 0.79 is not; `nearLimit` and the monthly ratio
    // can each raise it on their own. A ratio above 1 is still only a warning here, because going
    // over a cap is judged by `exceeded` above.
    if (budget && (nearCap(budget->effectiveDailyRatio()) || budget->nearLimit || nearCap(budget->effectiveMonthlyRatio())))
        return Health::warning;
    return warnings.isEmpty() ? Health::healthy : Health::warning;
}

bool VantoCreditsAccountStore::hasWarningOrAlert() const
{
    const VantoCreditsHealthStatus health = healthStatus();
    return health == VantoCreditsHealthStatus::warning || health == VantoCreditsHealthStatus::critical;
}

QFuture<std::optional<QString>> VantoCreditsAccountStore::readSavedToken() const
{
    return QtConcurrent::run([manager = m_manager] { return manager->savedToken(); });
}

QString VantoCreditsAccountStore::portalBase() const
{
    return m_profile ? m_profile->portalUrl : VantoCreditsAccountManager::defaultPortalURL();
}

// ---- operations ----------------------------------------------------------------------------

VantoTask<> VantoCreditsAccountStore::refresh()
{
    // A second call returns at once and does not wait for the first, so its end does not mean that
    // the state is up to date.
    if (m_isRefreshing)
        co_return;
    setIsRefreshing(true);
    QFuture<std::optional<QString>> reading = readSavedToken();
    const std::optional<QString> token = co_await reading;
    if (!token) {
        // No token is an ordinary signed-out state and not an error. The sync time is set as well,
        // so refreshIfStale treats this answer as fresh.
        setIsSignedIn(false);
        setProfile(std::nullopt);
        setActiveAIProviders({});
        setLastSyncedAt(m_clock->now());
        setLastError(std::nullopt);
        setIsRefreshing(false);
        co_return;
    }

    // The token read above only tells whether there is one. fetchProfile gets no override and
    // looks up the saved token again, so a token removed in between ends as a failure here.
    auto fetching = runCreditsWork([manager = m_manager] { return manager->fetchProfile(); });
    const auto fetched = co_await fetching;
    if (const auto *failure = std::get_if<VantoCreditsFailure>(&fetched)) {
        // A refused token stays saved: another application may still renew the session.
        if (failure->is(VantoCreditsError::Kind::unauthorized)) {
            setIsSignedIn(false);
            setProfile(std::nullopt);
        }
        // Failures other than a refused token, such as no network, keep the last profile and the
        // signed-in flag and add just the message. The sync time stays as it was on every failure,
        // so a stale account remains stale and is tried again.
        setLastError(failure->description);
        setIsRefreshing(false);
        co_return;
    }
    setProfile(std::get<VantoCreditAccountProfile>(fetched));
    setIsSignedIn(true);
    setLastSyncedAt(m_clock->now());
    setLastError(std::nullopt);

    // The providers are extra: their failure is no account error.
    auto listing = runCreditsWork([manager = m_manager] { return manager->fetchAvailableAIProviders(); });
    // The profile is published by now, while m_isRefreshing stays true until the list is in. When
    // listing fails, the earlier providers are kept.
    const auto providers = co_await listing;
    if (const auto *models = std::get_if<VantoGatewayAIModelsResponse>(&providers))
        setActiveAIProviders(models->providers);
    setIsRefreshing(false);
}

VantoTask<> VantoCreditsAccountStore::refreshIfStale(double maxAgeSeconds)
{
    if (m_isRefreshing)
        co_return;
    // An age that cannot be compared counts as stale.
    if (!m_lastSyncedAt || !(double(m_lastSyncedAt->msecsTo(m_clock->now())) / 1000.0 < maxAgeSeconds)) {
        // With a maximum of 60 seconds, an age of 59.999 is fresh and 60 is stale; so is an
        // account that was never synced.
        const QFuture<void> refreshed = refresh();
        co_await refreshed;
        co_return;
    }
    // Fresh, unless another application signed in or out in the shared account file.
    QFuture<std::optional<QString>> reading = readSavedToken();
    const std::optional<QString> token = co_await reading;
    // Compares only whether there is a token, not which one. After a refused token the file still
    // has one while the store is signed out, so a refresh follows even within the maximum age.
    if (token.has_value() != m_isSignedIn) {
        const QFuture<void> refreshed = refresh();
        co_await refreshed;
    }
}

void VantoCreditsAccountStore::applyLiveBillingBalance(std::optional<double> availableUSD,
                                                       std::optional<double> creditsAvailable)
{
    availableUSD = finite(availableUSD);
    creditsAvailable = finite(creditsAvailable);
    if (!availableUSD && !creditsAvailable)
        return;
    // Without a profile the figures make one: 1000 micros a credit, the built-in portal.
    const VantoCreditAccountProfile base =
        m_profile.value_or(VantoCreditAccountProfile{.portalUrl = VantoCreditsAccountManager::defaultPortalURL()});
    // Dollars count before credits: 1.5 dollars are 1500000 micros, while 250 credits at 1000
    // micros each, used when no dollars are given, are 250000.
    const VantoCreditAccountProfile updated = base.updatingBalance(availableUSD, creditsAvailable);
    if (!m_profile && updated == base)
        return;    // a figure beyond 64 bits of micros
    setProfile(updated);
    // No token is read here: the billing figures alone raise the flag, and the new sync time puts
    // off the next refresh by age.
    setIsSignedIn(true);
    setLastSyncedAt(m_clock->now());
}

VantoTask<bool> VantoCreditsAccountStore::saveAppBudget(std::optional<QString> app,
                                                        std::optional<double> dailyLimitCredits,
                                                        std::optional<double> monthlyLimitCredits,
                                                        std::optional<double> lowBalanceThresholdCredits)
{
    // The limits are copied into the function, because it runs later on a worker. The budget that
    // the manager returns is dropped; the refresh in changeAppBudget fetches the new state.
    return changeAppBudget(std::move(app), [=](VantoCreditsAccountManager &manager, const QString &name) {
        manager.saveAppBudget(name, dailyLimitCredits, monthlyLimitCredits, lowBalanceThresholdCredits);
    });
}

VantoTask<bool> VantoCreditsAccountStore::deleteAppBudget(std::optional<QString> app)
{
    return changeAppBudget(std::move(app),
                           [](VantoCreditsAccountManager &manager, const QString &name) { manager.deleteAppBudget(name); });
}

VantoTask<bool> VantoCreditsAccountStore::changeAppBudget(
    std::optional<QString> app, std::function<void(VantoCreditsAccountManager &, const QString &)> change)
{
    // A call made while another change runs is turned away with false and leaves m_lastError as it
    // was; changes are not queued.
    if (m_isSavingBudget)
        co_return false;
    setIsSavingBudget(true);
    // Settled before the worker starts, because currentAppName reads m_profile, which the store
    // may change meanwhile.
    const QString name = app && !app->trimmed().isEmpty() ? app->trimmed() : currentAppName();
    auto changing = runCreditsWork([manager = m_manager, change, name] { change(*manager, name); });
    const auto changed = co_await changing;
    if (const auto *failure = std::get_if<VantoCreditsFailure>(&changed)) {
        setLastError(failure->description);
        setIsSavingBudget(false);
        co_return false;
    }
    setLastError(std::nullopt);
    // The result true means that the gateway took the change; if this refresh fails, its message
    // lands in m_lastError but the result stays true.
    const QFuture<void> refreshed = refresh();
    co_await refreshed;
    setIsSavingBudget(false);
    co_return true;
}

VantoTask<bool> VantoCreditsAccountStore::saveManualToken(QString token)
{
    const QString trimmed = token.trimmed();
    if (trimmed.isEmpty()) {
        setLastError(vantoText(u"Please paste a valid Tavenmoor token."_s, u"Lütfen geçerli bir Tavenmoor jetonu yapıştırın."_s,
                               VantoLanguage::current()));
        co_return false;
    }
    // Comes after the blank check, so an empty paste leaves a running sign-in alone, and before
    // the save, so that sign-in is told to stop before the pasted token is written.
    cancelPendingSignIn();
    QFuture<bool> saving = QtConcurrent::run([manager = m_manager, trimmed] { return manager->saveToken(trimmed); });
    const bool saved = co_await saving;
    if (!saved) {
        setLastError(m_manager->tokenNotSaved().errorDescription());
        co_return false;
    }
    const QFuture<void> refreshed = refresh();
    co_await refreshed;
    co_return m_isSignedIn;
}

VantoTask<> VantoCreditsAccountStore::signOut()
{
    cancelPendingSignIn();
    QFuture<void> signingOut = QtConcurrent::run([manager = m_manager] { manager->signOut(); });
    co_await signingOut;
    // The manager clears the saved token even when the gateway could not be told, so the state is
    // reset without looking at a result.
    setIsSignedIn(false);
    setProfile(std::nullopt);
    setActiveAIProviders({});
    setLastSyncedAt(m_clock->now());
    setLastError(std::nullopt);
}

void VantoCreditsAccountStore::openTopUpPage(VantoLanguage language) const
{
    if (const std::optional<QUrl> page = VantoCreditsAccountManager::topUpURL(portalBase(), language))
        VantoCreditsBrowser::open(*page);
}

void VantoCreditsAccountStore::openBudgetsPage(VantoLanguage language) const
{
    if (const std::optional<QUrl> page = VantoCreditsAccountManager::budgetsURL(portalBase(), language))
        VantoCreditsBrowser::open(*page);
}

// ---- published state -----------------------------------------------------------------------

void VantoCreditsAccountStore::setIsSignedIn(bool signedIn)
{
    // Change the published fields through these setters: each passes the field and its signal
    // together to vantoAssign, and a direct write would leave out the signal.
    vantoAssign(m_isSignedIn, signedIn, this, &VantoCreditsAccountStore::isSignedInChanged);
}

void VantoCreditsAccountStore::setProfile(const std::optional<VantoCreditAccountProfile> &profile)
{
    vantoAssign(m_profile, profile, this, &VantoCreditsAccountStore::profileChanged);
}

void VantoCreditsAccountStore::setActiveAIProviders(const QList<VantoGatewayAIProvider> &providers)
{
    vantoAssign(m_activeAIProviders, providers, this, &VantoCreditsAccountStore::activeAIProvidersChanged);
}

void VantoCreditsAccountStore::setIsRefreshing(bool refreshing)
{
    // Every way out of refresh must set this back to false, or each later refresh returns at once.
    vantoAssign(m_isRefreshing, refreshing, this, &VantoCreditsAccountStore::isRefreshingChanged);
}

void VantoCreditsAccountStore::setIsSigningIn(bool signingIn)
{
    vantoAssign(m_isSigningIn, signingIn, this, &VantoCreditsAccountStore::isSigningInChanged);
}

void VantoCreditsAccountStore::setIsSavingBudget(bool saving)
{
    vantoAssign(m_isSavingBudget, saving, this, &VantoCreditsAccountStore::isSavingBudgetChanged);
}

void VantoCreditsAccountStore::setPendingConnectURL(const std::optional<QUrl> &url)
{
    vantoAssign(m_pendingConnectURL, url, this, &VantoCreditsAccountStore::pendingConnectURLChanged);
}

void VantoCreditsAccountStore::setPendingDeviceSignIn(const std::optional<VantoDeviceSignInStart> &start)
{
    vantoAssign(m_pendingDeviceSignIn, start, this, &VantoCreditsAccountStore::pendingDeviceSignInChanged);
}

void VantoCreditsAccountStore::setLastSyncedAt(const std::optional<QDateTime> &date)
{
    // While this is empty, refreshIfStale takes the account as stale whatever its maximum age.
    vantoAssign(m_lastSyncedAt, date, this, &VantoCreditsAccountStore::lastSyncedAtChanged);
}

void VantoCreditsAccountStore::setLastError(const std::optional<QString> &error)
{
    vantoAssign(m_lastError, error, this, &VantoCreditsAccountStore::lastErrorChanged);
}

// Its meta-object stays in this object file, so programs that never use the store do not link it.
#include "moc_VantoCreditsAccountStore.cpp"
