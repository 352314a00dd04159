#include "Parvel/ViewModel/Wizard/CreateWizardUIState.h"

#include "VantoKit/Foundation/Localization/VantoText.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

template <class T, class Signal>
void assign(CreateWizardUIState *state, T &field, const T &value, Signal changed)
{
    if (field == value)
        return;
    field = value;
    emit(state->*changed)();
}

} // namespace

CreateWizardUIState::CreateWizardUIState(CloneKind kind, const std::optional<InstalledMacApp> &preselectedApp,
                                         bool defaultKeepDockProxy, bool defaultAddToDock,
                                         const QString &defaultProfilesRoot, VantoLanguage language, QObject *parent)
    : QObject(parent)
    , m_kind(kind)
    , m_selectedApp(preselectedApp)
    , m_customBaseName(preselectedApp ? preselectedApp->name : QString())
    , m_webURL(u"https://"_s)
    , m_customLabels(defaultLabels(language))
    , m_customDataFolders(maximumCopies)
    , m_iconStyle(defaultIconStyle(language))
    , m_dockEffects(defaultDockEffects())
    , m_sharedDataRootPath(defaultProfilesRoot)
    , m_keepDockProxy(defaultKeepDockProxy)
    , m_addToDock(defaultAddToDock)
    , m_proxyPortText(u"8080"_s)
{
}

void CreateWizardUIState::setStep(int value) { assign(this, m_step, value, &CreateWizardUIState::stepChanged); }
void CreateWizardUIState::setKind(CloneKind value) { assign(this, m_kind, value, &CreateWizardUIState::kindChanged); }
void CreateWizardUIState::setAppSearch(const QString &value) { assign(this, m_appSearch, value, &CreateWizardUIState::appSearchChanged); }
void CreateWizardUIState::setSelectedApp(const std::optional<InstalledMacApp> &value) { assign(this, m_selectedApp, value, &CreateWizardUIState::selectedAppChanged); }
void CreateWizardUIState::setCustomBaseName(const QString &value) { assign(this, m_customBaseName, value, &CreateWizardUIState::customBaseNameChanged); }
void CreateWizardUIState::setWebURL(const QString &value) { assign(this, m_webURL, value, &CreateWizardUIState::webURLChanged); }
void CreateWizardUIState::setInstanceCount(int value) { assign(this, m_instanceCount, value, &CreateWizardUIState::instanceCountChanged); }
void CreateWizardUIState::setCustomLabels(const QStringList &value) { assign(this, m_customLabels, value, &CreateWizardUIState::customLabelsChanged); }
void CreateWizardUIState::setCustomDataFolders(const QList<std::optional<QString>> &value) { assign(this, m_customDataFolders, value, &CreateWizardUIState::customDataFoldersChanged); }
void CreateWizardUIState::setIconStyle(const IconStyleConfig &value) { assign(this, m_iconStyle, value, &CreateWizardUIState::iconStyleChanged); }
void CreateWizardUIState::setDockEffects(const DockIconEffectsConfig &value) { assign(this, m_dockEffects, value, &CreateWizardUIState::dockEffectsChanged); }
void CreateWizardUIState::setStrategy(IsolationStrategy value) { assign(this, m_strategy, value, &CreateWizardUIState::strategyChanged); }
void CreateWizardUIState::setSharedDataRootPath(const QString &value) { assign(this, m_sharedDataRootPath, value, &CreateWizardUIState::sharedDataRootPathChanged); }
void CreateWizardUIState::setIsolateHomeAndKeychain(bool value) { assign(this, m_isolateHomeAndKeychain, value, &CreateWizardUIState::isolateHomeAndKeychainChanged); }
void CreateWizardUIState::setEraseDataOnExit(bool value) { assign(this, m_eraseDataOnExit, value, &CreateWizardUIState::eraseDataOnExitChanged); }
void CreateWizardUIState::setEnvVarsText(const QString &value) { assign(this, m_envVarsText, value, &CreateWizardUIState::envVarsTextChanged); }
void CreateWizardUIState::setCliArgsText(const QString &value) { assign(this, m_cliArgsText, value, &CreateWizardUIState::cliArgsTextChanged); }
void CreateWizardUIState::setInfoPlistOverridesText(const QString &value) { assign(this, m_infoPlistOverridesText, value, &CreateWizardUIState::infoPlistOverridesTextChanged); }
void CreateWizardUIState::setEnableOpenWithAndURLForwarding(bool value) { assign(this, m_enableOpenWithAndURLForwarding, value, &CreateWizardUIState::enableOpenWithAndURLForwardingChanged); }
void CreateWizardUIState::setAppearance(AppearanceOverride value) { assign(this, m_appearance, value, &CreateWizardUIState::appearanceChanged); }
void CreateWizardUIState::setKeepDockProxy(bool value) { assign(this, m_keepDockProxy, value, &CreateWizardUIState::keepDockProxyChanged); }
void CreateWizardUIState::setAddToDock(bool value)
{
    assign(this, m_addToDock, value && m_dockUnavailableReason.isEmpty(), &CreateWizardUIState::addToDockChanged);
}

void CreateWizardUIState::setDockUnavailableReason(const QString &value)
{
    assign(this, m_dockUnavailableReason, value, &CreateWizardUIState::dockUnavailableReasonChanged);
    if (!value.isEmpty())
        setAddToDock(false);
}
void CreateWizardUIState::setAutoRestartOnExit(bool value) { assign(this, m_autoRestartOnExit, value, &CreateWizardUIState::autoRestartOnExitChanged); }
void CreateWizardUIState::setWebUserAgentPreset(WebAppUserAgentPreset value) { assign(this, m_webUserAgentPreset, value, &CreateWizardUIState::webUserAgentPresetChanged); }
void CreateWizardUIState::setProxy(const CloneProxyConfig &value) { assign(this, m_proxy, value, &CreateWizardUIState::proxyChanged); }
void CreateWizardUIState::setProxyPortText(const QString &value) { assign(this, m_proxyPortText, value, &CreateWizardUIState::proxyPortTextChanged); }
void CreateWizardUIState::setFetchingFavicon(bool value) { assign(this, m_isFetchingFavicon, value, &CreateWizardUIState::isFetchingFaviconChanged); }
void CreateWizardUIState::setSubmitting(bool value) { assign(this, m_isSubmitting, value, &CreateWizardUIState::isSubmittingChanged); }
void CreateWizardUIState::setValidationError(const std::optional<QString> &value) { assign(this, m_validationError, value, &CreateWizardUIState::validationErrorChanged); }

QString CreateWizardUIState::effectiveBaseName() const
{
    const QString typed = m_customBaseName.trimmed();
    if (!typed.isEmpty())
        return typed;
    if (m_selectedApp)
        return m_selectedApp->name;
    const QUrl url(m_webURL);
    if (url.isValid() && !url.host().isEmpty())
        return url.host();
    return u"App"_s;
}

QStringList CreateWizardUIState::defaultLabels(VantoLanguage language)
{
    QStringList labels{vantoText(u"Work"_s, u"İş"_s, language), vantoText(u"Personal"_s, u"Kişisel"_s, language)};
    for (int copy = 3; copy <= maximumCopies; ++copy)
        labels.append(QString::number(copy));
    return labels;
}

IconStyleConfig CreateWizardUIState::defaultIconStyle(VantoLanguage language)
{
    IconStyleConfig style;
    style.badgeText = vantoText(u"Work"_s, u"İş"_s, language);
    style.badgeColorHex = u"#3B82F6"_s;
    style.badgeStyle = IconBadgeStyle::outlinedLabel;
    style.colorFilter = IconColorFilter::original;
    style.hueDegrees = 0;
    style.showRing = false;
    style.customIconImagePath.reset();
    style.labelFontSize = 16;
    style.labelFontName = u"System Bold"_s;
    style.labelTextColorHex = u"#FFFFFF"_s;
    style.labelOutlineWidthPx = 3;
    style.labelOutlineColorHex = u"#000000"_s;
    style.labelPositionY = 0.8;
    return style;
}

DockIconEffectsConfig CreateWizardUIState::defaultDockEffects()
{
    DockIconEffectsConfig effects;
    effects.isEnabled = false;
    effects.useSeparateClosedSettings = true;
    effects.useSeparateBatterySettings = false;
    effects.runningAC = DockEffectSettings::defaultSettings();
    effects.runningBattery = DockEffectSettings::defaultSettings();
    effects.runningBattery.fps = 5;
    effects.closedAC = DockEffectSettings::defaultSettings();
    effects.closedAC.opacityPercent = 85;
    effects.closedAC.desaturatePercent = 30;
    effects.closedBattery = effects.closedAC;
    return effects;
}
