#pragma once

#include "VantoKit/Credits/VantoCreditAccountProfile.h"
#include "VantoKit/Credits/VantoCreditsAccountManager.h"
#include "VantoKit/Credits/VantoCreditsHealthStatus.h"
#include "VantoKit/Credits/VantoDeviceSignInStart.h"
#include "VantoKit/Credits/VantoGatewayAIProvider.h"
#include "VantoKit/Foundation/Async/VantoClock.h"
#include "VantoKit/Foundation/Async/VantoSleeper.h"
#include "VantoKit/Foundation/Async/VantoTask.h"
#include "VantoKit/Foundation/Localization/VantoLanguage.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

// The credits account as every credits view and the AI settings card see it: sign-in state,
// profile with balance and budgets, the gateway's AI providers, what is running, the pending
// sign-in and the last error. Lives on the main thread; every change signal fires only when
// the value changed. Operations run the manager on a worker and publish on the main thread
// while the store exists; none throws: failures become `lastError` or a false result, and a
// success clears `lastError`.
class VantoCreditsAccountStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isSignedIn READ isSignedIn NOTIFY isSignedInChanged)
    Q_PROPERTY(std::optional<VantoCreditAccountProfile> profile READ profile NOTIFY profileChanged)
    Q_PROPERTY(QList<VantoGatewayAIProvider> activeAIProviders READ activeAIProviders NOTIFY activeAIProvidersChanged)
    Q_PROPERTY(bool isRefreshing READ isRefreshing NOTIFY isRefreshingChanged)
    Q_PROPERTY(bool isSigningIn READ isSigningIn NOTIFY isSigningInChanged)
    Q_PROPERTY(bool isSavingBudget READ isSavingBudget NOTIFY isSavingBudgetChanged)
    Q_PROPERTY(std::optional<QUrl> pendingConnectURL READ pendingConnectURL NOTIFY pendingConnectURLChanged)
    Q_PROPERTY(std::optional<VantoDeviceSignInStart> pendingDeviceSignIn READ pendingDeviceSignIn NOTIFY
                   pendingDeviceSignInChanged)
    Q_PROPERTY(std::optional<QDateTime> lastSyncedAt READ lastSyncedAt NOTIFY lastSyncedAtChanged)
    Q_PROPERTY(std::optional<QString> lastError READ lastError NOTIFY lastErrorChanged)
public:
    // The process's store over the shared manager; made on first use, on the main thread.
    static VantoCreditsAccountStore &shared();

    explicit VantoCreditsAccountStore(std::shared_ptr<VantoCreditsAccountManager> manager,
                                      std::shared_ptr<VantoClock> clock = VantoClock::system(),
                                      std::shared_ptr<VantoSleeper> sleeper = VantoSleeper::timers(),
                                      QObject *parent = nullptr);
    // Ends a running sign-in; its worker stops waiting.
    ~VantoCreditsAccountStore() override;

    bool isSignedIn() const { return m_isSignedIn; }
    std::optional<VantoCreditAccountProfile> profile() const { return m_profile; }
    QList<VantoGatewayAIProvider> activeAIProviders() const { return m_activeAIProviders; }
    bool isRefreshing() const { return m_isRefreshing; }
    bool isSigningIn() const { return m_isSigningIn; }
    bool isSavingBudget() const { return m_isSavingBudget; }
    std::optional<QUrl> pendingConnectURL() const { return m_pendingConnectURL; }
    std::optional<VantoDeviceSignInStart> pendingDeviceSignIn() const { return m_pendingDeviceSignIn; }
    std::optional<QDateTime> lastSyncedAt() const { return m_lastSyncedAt; }
    std::optional<QString> lastError() const { return m_lastError; }
    VantoCreditsAccountManager &manager() const { return *m_manager; }

    // The running application's budget key: the gateway's name for it, else its display name.
    QString currentAppName() const;
    // The gateway's budget for this application, else the profile's entry of its name (any
    // letter case).
    std::optional<VantoAppBudgetStatus> currentAppBudget() const;
    QList<VantoBudgetWarning> budgetWarnings() const;
    VantoCreditsHealthStatus healthStatus() const;
    bool hasWarningOrAlert() const;

    // Reads the saved token and, with one, the profile and the providers. Nothing while a
    // refresh runs.
    VantoTask<> refresh();
    // Refreshes when the state is `maxAgeSeconds` old or more, or when it disagrees with the
    // token file (another application signed in or out).
    VantoTask<> refreshIfStale(double maxAgeSeconds);
    // The balance a metered gateway reply carried; no request. Non-finite figures count as
    // absent; with neither, nothing changes.
    void applyLiveBillingBalance(std::optional<double> availableUSD, std::optional<double> creditsAvailable);
    // Saves or removes the caps of `app` (blank: this application) and refreshes. False while
    // another budget change runs (nothing sent) and on failure.
    VantoTask<bool> saveAppBudget(std::optional<QString> app, std::optional<double> dailyLimitCredits,
                                  std::optional<double> monthlyLimitCredits,
                                  std::optional<double> lowBalanceThresholdCredits);
    VantoTask<bool> deleteAppBudget(std::optional<QString> app);
    // Saves a pasted token and refreshes; whether the store is signed in afterwards.
    VantoTask<bool> saveManualToken(QString token);
    // Ends any sign-in, signs out at the gateway and clears the local token and the account.
    VantoTask<> signOut();
    // The portal's credits or usage page in the browser.
    void openTopUpPage(VantoLanguage language) const;
    void openBudgetsPage(VantoLanguage language) const;

    // The sign-in flows: one at a time; a start ends the one running.
    void startOneClickSignIn();
    void startDeviceSignIn();
    // Back to idle at once; the flow publishes nothing more.
    void cancelPendingSignIn();

signals:
    void isSignedInChanged(bool signedIn);
    void profileChanged();
    void activeAIProvidersChanged();
    void isRefreshingChanged(bool refreshing);
    void isSigningInChanged(bool signingIn);
    void isSavingBudgetChanged(bool saving);
    void pendingConnectURLChanged();
    void pendingDeviceSignInChanged();
    void lastSyncedAtChanged();
    void lastErrorChanged();

private:
    // Every awaited future is a named local first: GCC 12 destroys a lambda's captures twice
    // when the lambda is a temporary of a co_await expression.

    // The running flow's handle: compared to tell the current flow from one it replaced.
    struct SignInTask {
        std::stop_source stop;
    };

    VantoTask<> runBrowserSignIn(std::shared_ptr<SignInTask> task, QString portalBase);
    VantoTask<> runDeviceSignIn(std::shared_ptr<SignInTask> task);
    VantoTask<bool> changeAppBudget(std::optional<QString> app,
                                    std::function<void(VantoCreditsAccountManager &, const QString &)> change);
    bool isCurrent(const std::shared_ptr<SignInTask> &task) const { return m_activeSignInTask == task; }
    QString portalBase() const;
    QFuture<std::optional<QString>> readSavedToken() const;

    void setIsSignedIn(bool signedIn);
    void setProfile(const std::optional<VantoCreditAccountProfile> &profile);
    void setActiveAIProviders(const QList<VantoGatewayAIProvider> &providers);
    void setIsRefreshing(bool refreshing);
    void setIsSigningIn(bool signingIn);
    void setIsSavingBudget(bool saving);
    void setPendingConnectURL(const std::optional<QUrl> &url);
    void setPendingDeviceSignIn(const std::optional<VantoDeviceSignInStart> &start);
    void setLastSyncedAt(const std::optional<QDateTime> &date);
    void setLastError(const std::optional<QString> &error);

    const std::shared_ptr<VantoCreditsAccountManager> m_manager;
    const std::shared_ptr<VantoClock> m_clock;
    const std::shared_ptr<VantoSleeper> m_sleeper;

    bool m_isSignedIn = false;
    std::optional<VantoCreditAccountProfile> m_profile;
    QList<VantoGatewayAIProvider> m_activeAIProviders;
    bool m_isRefreshing = false;
    bool m_isSigningIn = false;
    bool m_isSavingBudget = false;
    std::optional<QUrl> m_pendingConnectURL;
    std::optional<VantoDeviceSignInStart> m_pendingDeviceSignIn;
    std::optional<QDateTime> m_lastSyncedAt;
    std::optional<QString> m_lastError;
    std::shared_ptr<SignInTask> m_activeSignInTask;
};
