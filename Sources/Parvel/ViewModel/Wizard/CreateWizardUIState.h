#pragma once

#include "ParvelCore/Model/CloneInstance.h"
#include "ParvelCore/Model/InstalledApp.h"
#include "ParvelCore/Model/WebAppUserAgentPreset.h"
#include "VantoKit/Foundation/Localization/VantoLanguage.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <optional>

// Everything the creation wizard edits for one presentation: the source, the copies with
// their labels and data folders, the icon style and Dock effects of every copy, the launch
// options, and the busy flags and message of the sheet. Made once when the sheet opens, from
// the settings and language of that moment; nothing of it is stored.
class CreateWizardUIState : public QObject {
    Q_OBJECT
    Q_PROPERTY(int step READ step WRITE setStep NOTIFY stepChanged)
    Q_PROPERTY(CloneKind kind READ kind WRITE setKind NOTIFY kindChanged)
    Q_PROPERTY(QString appSearch READ appSearch WRITE setAppSearch NOTIFY appSearchChanged)
    Q_PROPERTY(std::optional<InstalledApp> selectedApp READ selectedApp WRITE setSelectedApp NOTIFY selectedAppChanged)
    Q_PROPERTY(QString customBaseName READ customBaseName WRITE setCustomBaseName NOTIFY customBaseNameChanged)
    Q_PROPERTY(QString webURL READ webURL WRITE setWebURL NOTIFY webURLChanged)
    Q_PROPERTY(int instanceCount READ instanceCount WRITE setInstanceCount NOTIFY instanceCountChanged)
    Q_PROPERTY(QStringList customLabels READ customLabels WRITE setCustomLabels NOTIFY customLabelsChanged)
    Q_PROPERTY(QList<std::optional<QString>> customDataFolders READ customDataFolders WRITE setCustomDataFolders NOTIFY customDataFoldersChanged)
    Q_PROPERTY(IconStyleConfig iconStyle READ iconStyle WRITE setIconStyle NOTIFY iconStyleChanged)
    Q_PROPERTY(DockIconEffectsConfig dockEffects READ dockEffects WRITE setDockEffects NOTIFY dockEffectsChanged)
    Q_PROPERTY(IsolationStrategy strategy READ strategy WRITE setStrategy NOTIFY strategyChanged)
    Q_PROPERTY(QString sharedDataRootPath READ sharedDataRootPath WRITE setSharedDataRootPath NOTIFY sharedDataRootPathChanged)
    Q_PROPERTY(bool isolateHomeAndKeyring READ isolateHomeAndKeyring WRITE setIsolateHomeAndKeyring NOTIFY isolateHomeAndKeyringChanged)
    Q_PROPERTY(bool eraseDataOnExit READ eraseDataOnExit WRITE setEraseDataOnExit NOTIFY eraseDataOnExitChanged)
    Q_PROPERTY(QString envVarsText READ envVarsText WRITE setEnvVarsText NOTIFY envVarsTextChanged)
    Q_PROPERTY(QString cliArgsText READ cliArgsText WRITE setCliArgsText NOTIFY cliArgsTextChanged)
    Q_PROPERTY(QString infoPlistOverridesText READ infoPlistOverridesText WRITE setInfoPlistOverridesText NOTIFY infoPlistOverridesTextChanged)
    Q_PROPERTY(bool enableOpenWithAndURLForwarding READ enableOpenWithAndURLForwarding WRITE setEnableOpenWithAndURLForwarding NOTIFY enableOpenWithAndURLForwardingChanged)
    Q_PROPERTY(AppearanceOverride appearance READ appearance WRITE setAppearance NOTIFY appearanceChanged)
    Q_PROPERTY(bool keepDockProxy READ keepDockProxy WRITE setKeepDockProxy NOTIFY keepDockProxyChanged)
    Q_PROPERTY(bool addToDock READ addToDock WRITE setAddToDock NOTIFY addToDockChanged)
    Q_PROPERTY(QString dockUnavailableReason READ dockUnavailableReason WRITE setDockUnavailableReason NOTIFY dockUnavailableReasonChanged)
    Q_PROPERTY(bool autoRestartOnExit READ autoRestartOnExit WRITE setAutoRestartOnExit NOTIFY autoRestartOnExitChanged)
    Q_PROPERTY(WebAppUserAgentPreset webUserAgentPreset READ webUserAgentPreset WRITE setWebUserAgentPreset NOTIFY webUserAgentPresetChanged)
    Q_PROPERTY(CloneProxyConfig proxy READ proxy WRITE setProxy NOTIFY proxyChanged)
    Q_PROPERTY(QString proxyPortText READ proxyPortText WRITE setProxyPortText NOTIFY proxyPortTextChanged)
    Q_PROPERTY(bool isFetchingFavicon READ isFetchingFavicon WRITE setFetchingFavicon NOTIFY isFetchingFaviconChanged)
    Q_PROPERTY(bool isSubmitting READ isSubmitting WRITE setSubmitting NOTIFY isSubmittingChanged)
    Q_PROPERTY(std::optional<QString> validationError READ validationError WRITE setValidationError NOTIFY validationErrorChanged)
public:
    // Copies a wizard makes at most: the lengths of customLabels and customDataFolders.
    static constexpr int maximumCopies = 10;

    CreateWizardUIState(CloneKind kind, const std::optional<InstalledApp> &preselectedApp, bool defaultKeepDockProxy,
                        bool defaultAddToDock, const QString &defaultProfilesRoot, VantoLanguage language,
                        QObject *parent = nullptr);

    int step() const { return m_step; }
    void setStep(int value);
    CloneKind kind() const { return m_kind; }
    void setKind(CloneKind value);
    const QString &appSearch() const { return m_appSearch; }
    void setAppSearch(const QString &value);
    const std::optional<InstalledApp> &selectedApp() const { return m_selectedApp; }
    void setSelectedApp(const std::optional<InstalledApp> &value);
    const QString &customBaseName() const { return m_customBaseName; }
    void setCustomBaseName(const QString &value);
    const QString &webURL() const { return m_webURL; }
    void setWebURL(const QString &value);
    int instanceCount() const { return m_instanceCount; }
    void setInstanceCount(int value);
    const QStringList &customLabels() const { return m_customLabels; }
    void setCustomLabels(const QStringList &value);
    const QList<std::optional<QString>> &customDataFolders() const { return m_customDataFolders; }
    void setCustomDataFolders(const QList<std::optional<QString>> &value);
    const IconStyleConfig &iconStyle() const { return m_iconStyle; }
    void setIconStyle(const IconStyleConfig &value);
    const DockIconEffectsConfig &dockEffects() const { return m_dockEffects; }
    void setDockEffects(const DockIconEffectsConfig &value);
    IsolationStrategy strategy() const { return m_strategy; }
    void setStrategy(IsolationStrategy value);
    const QString &sharedDataRootPath() const { return m_sharedDataRootPath; }
    void setSharedDataRootPath(const QString &value);
    bool isolateHomeAndKeyring() const { return m_isolateHomeAndKeyring; }
    void setIsolateHomeAndKeyring(bool value);
    bool eraseDataOnExit() const { return m_eraseDataOnExit; }
    void setEraseDataOnExit(bool value);
    const QString &envVarsText() const { return m_envVarsText; }
    void setEnvVarsText(const QString &value);
    const QString &cliArgsText() const { return m_cliArgsText; }
    void setCliArgsText(const QString &value);
    const QString &infoPlistOverridesText() const { return m_infoPlistOverridesText; }
    void setInfoPlistOverridesText(const QString &value);
    bool enableOpenWithAndURLForwarding() const { return m_enableOpenWithAndURLForwarding; }
    void setEnableOpenWithAndURLForwarding(bool value);
    AppearanceOverride appearance() const { return m_appearance; }
    void setAppearance(AppearanceOverride value);
    bool keepDockProxy() const { return m_keepDockProxy; }
    void setKeepDockProxy(bool value);
    bool addToDock() const { return m_addToDock; }
    // Stays off while the desktop has no dock to pin to.
    void setAddToDock(bool value);
    // Why the desktop has no dock to pin to; empty when it has one. A reason turns addToDock off.
    const QString &dockUnavailableReason() const { return m_dockUnavailableReason; }
    void setDockUnavailableReason(const QString &value);
    bool autoRestartOnExit() const { return m_autoRestartOnExit; }
    void setAutoRestartOnExit(bool value);
    WebAppUserAgentPreset webUserAgentPreset() const { return m_webUserAgentPreset; }
    void setWebUserAgentPreset(WebAppUserAgentPreset value);
    const CloneProxyConfig &proxy() const { return m_proxy; }
    void setProxy(const CloneProxyConfig &value);
    const QString &proxyPortText() const { return m_proxyPortText; }
    void setProxyPortText(const QString &value);
    bool isFetchingFavicon() const { return m_isFetchingFavicon; }
    void setFetchingFavicon(bool value);
    bool isSubmitting() const { return m_isSubmitting; }
    void setSubmitting(bool value);
    const std::optional<QString> &validationError() const { return m_validationError; }
    void setValidationError(const std::optional<QString> &value);

    // The base of the clones' names: the typed base name, else the chosen application's name,
    // else the web address's host, else "App".
    QString effectiveBaseName() const;
    // Whether closing the wizard would throw away something the user typed (a search, a name
    // of their own, an address, labels, variables, arguments, overrides, a proxy host): then
    // it asks first.
    bool holdsTypedInput() const;

    // The default labels of the copies in a language: "Work", "Personal", then the numbers.
    static QStringList defaultLabels(VantoLanguage language);
    // The icon style a new wizard starts with: an outlined label with the first copy's name.
    static IconStyleConfig defaultIconStyle(VantoLanguage language);
    // The Dock effects a new wizard starts with: off, with calmer closed profiles.
    static DockIconEffectsConfig defaultDockEffects();

signals:
    void stepChanged();
    void kindChanged();
    void appSearchChanged();
    void selectedAppChanged();
    void customBaseNameChanged();
    void webURLChanged();
    void instanceCountChanged();
    void customLabelsChanged();
    void customDataFoldersChanged();
    void iconStyleChanged();
    void dockEffectsChanged();
    void strategyChanged();
    void sharedDataRootPathChanged();
    void isolateHomeAndKeyringChanged();
    void eraseDataOnExitChanged();
    void envVarsTextChanged();
    void cliArgsTextChanged();
    void infoPlistOverridesTextChanged();
    void enableOpenWithAndURLForwardingChanged();
    void appearanceChanged();
    void keepDockProxyChanged();
    void addToDockChanged();
    void dockUnavailableReasonChanged();
    void autoRestartOnExitChanged();
    void webUserAgentPresetChanged();
    void proxyChanged();
    void proxyPortTextChanged();
    void isFetchingFaviconChanged();
    void isSubmittingChanged();
    void validationErrorChanged();

private:
    int m_step = 0;
    CloneKind m_kind;
    QString m_appSearch;
    std::optional<InstalledApp> m_selectedApp;
    QString m_customBaseName;
    QString m_webURL;
    int m_instanceCount = 2;
    QStringList m_customLabels;
    QStringList m_startingLabels;
    QList<std::optional<QString>> m_customDataFolders;
    IconStyleConfig m_iconStyle;
    DockIconEffectsConfig m_dockEffects;
    IsolationStrategy m_strategy = IsolationStrategy::autoDetect;
    QString m_sharedDataRootPath;
    bool m_isolateHomeAndKeyring = true;
    bool m_eraseDataOnExit = false;
    QString m_envVarsText;
    QString m_cliArgsText;
    QString m_infoPlistOverridesText;
    bool m_enableOpenWithAndURLForwarding = false;
    AppearanceOverride m_appearance = AppearanceOverride::followSystem;
    bool m_keepDockProxy;
    bool m_addToDock;
    QString m_dockUnavailableReason;
    bool m_autoRestartOnExit = false;
    // The web engine identifies itself as what it is unless the user picks another.
    WebAppUserAgentPreset m_webUserAgentPreset = WebAppUserAgentPreset::defaultWebKit;
    CloneProxyConfig m_proxy;
    QString m_proxyPortText;
    bool m_isFetchingFavicon = false;
    bool m_isSubmitting = false;
    std::optional<QString> m_validationError;
};
