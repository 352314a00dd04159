#pragma once

#include "VantoKit/Credits/VantoCreditAccountProfile.h"
#include "VantoKit/Credits/VantoCreditsError.h"
#include "VantoKit/Credits/VantoDevicePollResult.h"
#include "VantoKit/Credits/VantoDeviceSignInStart.h"
#include "VantoKit/Credits/VantoGatewayAIModelsResponse.h"
#include "VantoKit/Foundation/Localization/VantoLanguage.h"
#include "VantoKit/Foundation/Network/VantoHTTPClient.h"

#include <QJsonObject>
#include <QMutex>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <stop_token>

// The kit's one client of the maker's metered credits gateway. It keeps the account token in
// a private account file that every suite application of the user shares (one token per
// gateway address), and makes every gateway request.
//
// Safe to use from any thread. Token-file work runs under the manager's lock and never
// waits for the network. A gateway request blocks its caller until the answer, its time-out
// or `stop`: run it on a worker. Requests fail with VantoCreditsError, VantoHTTPError (no
// answer, cancellation included) or Json::DecodeError (a reply that does not decode).
class VantoCreditsAccountManager {
public:
    // No account folder: TAVENMOOR_ACCOUNT_DIR, else GLENVAR_ACCOUNT_DIR (a blank first one
    // ends the search), else the default folder with its mirror. The mirror folder counts
    // only together with an account folder. Touches no file.
    explicit VantoCreditsAccountManager(const std::optional<QString> &accountDirectory = std::nullopt,
                                        const std::optional<QString> &legacyGlenvarDirectory = std::nullopt,
                                        const std::optional<QString> &gatewayURLOverride = std::nullopt);
    VantoCreditsAccountManager(const VantoCreditsAccountManager &) = delete;
    VantoCreditsAccountManager &operator=(const VantoCreditsAccountManager &) = delete;

    // The process's manager, with no folders and no override; made on first use.
    static VantoCreditsAccountManager &shared();

    static QString defaultGatewayURL() { return QStringLiteral("https://api.tavenmoor.com"); }
    static QString defaultPortalURL() { return QStringLiteral("https://tavenmoor.com"); }
    static QString gatewayURLDefaultsKey() { return QStringLiteral("com.tavenmoor.creditsGatewayURL"); }

    // The override, TAVENMOOR_API_URL, then the user default: the first that is not blank,
    // trimmed and without "/" at either end; else defaultGatewayURL(). Not validated here.
    static QString resolvedGatewayURL(const std::optional<QString> &override = std::nullopt);
    // "<name>/<short version> macOS" of the running application.
    static QString currentAppHeader();
    // The portal's credits and usage pages in the language (Turkish or English); nothing
    // unless the address is https, or http to this machine.
    static std::optional<QUrl> topUpURL(const QString &portalBase, VantoLanguage language);
    static std::optional<QUrl> budgetsURL(const QString &portalBase, VantoLanguage language);

    // A gateway request as every caller builds it: the resolved address plus `path` (https,
    // or http to this machine, else invalidGatewayURL), "Authorization" and "X-Tavenor-App"
    // when a token is given, and a compact JSON body with its "Content-Type". It counts as
    // carrying credentials, so it follows no redirect to another origin.
    static VantoHTTPRequest gatewayRequest(const QByteArray &method, const QString &path,
                                           const std::optional<QString> &token,
                                           const std::optional<QJsonObject> &body = std::nullopt,
                                           const std::optional<QString> &gatewayURLOverride = std::nullopt);

    // Why a sign-in fails when the token it received could not be stored.
    // When the account folder is the reason, the error names it and its permissions.
    VantoCreditsError tokenNotSaved() const;

    QString primaryAccountFile() const { return m_primaryAccountFile; }
    std::optional<QString> legacyGlenvarAccountFile() const { return m_legacyGlenvarAccountFile; }
    std::optional<QString> gatewayURLOverride() const { return m_gatewayURLOverride; }

    // The current gateway's token, trimmed and not empty, from the primary file, else the
    // mirror. A file that is a link, not a regular file, not the user's own, or open to
    // group or others is passed over (and logged).
    std::optional<QString> savedToken() const;
    // Stores the trimmed token for the current gateway in the primary file and the mirror,
    // keeping every other key. True when the primary file holds it; false for a blank token,
    // a folder that is not private, or a file that could not be read or written.
    bool saveToken(const QString &token);
    // Removes the current gateway's token from both files; a file without it is not touched.
    void clearLocalToken();

    // The browser sign-in. Listens on 127.0.0.1 at a port of the system's choice, hands the
    // portal's connect address (PKCE challenge, state, this port) to `onConnectURLReady` on
    // this thread, opens it in the browser when asked, waits at most `timeoutSeconds` (at
    // least 1) for the browser's callback, redeems its code and answers the browser with a
    // page. With `syncSharedStore` the shared store has refreshed on the main thread before
    // this returns. Blocks all along: run it on a worker; `stop` ends the wait at once with
    // signInCancelled. The token as received, once stored.
    QString startOneClickSignIn(const QString &portalBase, double timeoutSeconds, bool openBrowser, bool syncSharedStore,
                                const std::function<void(const QUrl &)> &onConnectURLReady = {},
                                std::stop_token stop = {});
    VantoDeviceSignInStart startDeviceSignIn(const QString &clientName, std::stop_token stop = {});
    // An approved poll has stored the token (trimmed); the result carries it as received.
    VantoDevicePollResult pollDeviceSignIn(const QString &deviceCode, std::stop_token stop = {});
    // The token as received, once stored.
    QString redeemConnectCode(const QString &code, const QString &codeVerifier, std::stop_token stop = {});
    VantoCreditAccountProfile fetchProfile(const std::optional<QString> &tokenOverride = std::nullopt,
                                           std::stop_token stop = {});
    // Caps of 0 or below, or none, are sent as no cap. The stored budget when the reply holds one.
    std::optional<VantoAppBudgetStatus> saveAppBudget(const QString &app, std::optional<double> dailyLimitCredits,
                                                      std::optional<double> monthlyLimitCredits,
                                                      std::optional<double> lowBalanceThresholdCredits,
                                                      const std::optional<QString> &tokenOverride = std::nullopt,
                                                      std::stop_token stop = {});
    void deleteAppBudget(const QString &app, const std::optional<QString> &tokenOverride = std::nullopt,
                         std::stop_token stop = {});
    VantoGatewayAIModelsResponse fetchAvailableAIProviders(const std::optional<QString> &tokenOverride = std::nullopt,
                                                           std::stop_token stop = {});
    // Tells the gateway when there is a token, then clears it locally whatever happened.
    void signOut(std::stop_token stop = {});

private:
    enum class FolderOwner { manager, caller };
    struct AccountFile {
        QString path;
        FolderOwner folderOwner;
    };

    QList<AccountFile> accountFiles() const;
    QString tokenKey() const;
    bool storeInFile(const AccountFile &file, const QString &key, const QString &token);
    void removeFromFile(const AccountFile &file, const QString &key);
    bool persistPrivateMap(const QMap<QString, QString> &map, const AccountFile &file);

    // The override as given, else the saved token; notSignedIn without either.
    QString requestToken(const std::optional<QString> &tokenOverride) const;
    VantoHTTPResponse send(const VantoHTTPRequest &request, int timeoutSeconds, std::stop_token stop) const;
    QString storeReceivedToken(const QString &token);

    QString m_primaryAccountFile;
    std::optional<QString> m_legacyGlenvarAccountFile;
    FolderOwner m_folderOwner;
    std::optional<QString> m_gatewayURLOverride;
    mutable QMutex m_tokenFileLock;
};
