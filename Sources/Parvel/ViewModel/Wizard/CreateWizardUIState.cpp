/*
 * Keeps the editable values of one creation wizard and gives a Qt signal to every setter, so bound
 * views can follow changes. The constructor fills the fields from the caller's defaults and from
 * the static builders at the end; after that the setters hand a field, the new value and its
 * signal to vantoAssign. Two Dock fields are tied together: a reason for the Dock being
 * unavailable holds addToDock at false. The queries derive from the current fields: one picks the
 * base name for the clones, the other compares fields with their starting values to tell whether
 * the user typed something.
 */
#include "Parvel/ViewModel/Wizard/CreateWizardUIState.h"

#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/Foundation/State/VantoAssign.h"

#include <QUrl>

using namespace Qt::StringLiterals;

// Members are initialised in the order the header declares them, so m_customLabels must stay
// declared before m_startingLabels, which copies it. The folder list starts with ten empty
// entries, one for each possible copy. A preselected application also supplies the base name, so
// that name does not count as typed.
CreateWizardUIState::CreateWizardUIState(CloneKind kind, const std::optional<InstalledApp> &preselectedApp,
                                         bool defaultKeepDockProxy, bool defaultAddToDock,
                                         const QString &defaultProfilesRoot, VantoLanguage language, QObject *parent)
    : QObject(parent)
    , m_kind(kind)
    , m_selectedApp(preselectedApp)
    , m_customBaseName(preselectedApp ? preselectedApp->name : QString())
    , m_webURL(u"https://"_s)
    , m_customLabels(defaultLabels(language))
    , m_startingLabels(m_customLabels)
    , m_customDataFolders(maximumCopies)
    , m_iconStyle(defaultIconStyle(language))
    , m_dockEffects(defaultDockEffects())
    , m_sharedDataRootPath(defaultProfilesRoot)
    , m_keepDockProxy(defaultKeepDockProxy)
    , m_addToDock(defaultAddToDock)
    , m_proxyPortText(u"8080"_s)
{
}

void CreateWizardUIState::setStep(int value) { vantoAssign(m_step, value, this, &CreateWizardUIState::stepChanged); }
void CreateWizardUIState::setKind(CloneKind value) { vantoAssign(m_kind, value, this, &CreateWizardUIState::kindChanged); }
void CreateWizardUIState::setAppSearch(const QString &value) { vantoAssign(m_appSearch, value, this, &CreateWizardUIState::appSearchChanged); }
// Changes the selection alone. Whoever wants the base name to follow must set it too, as
// adoptApplication does in WizardSubmission.cpp.
void CreateWizardUIState::setSelectedApp(const std::optional<InstalledApp> &value) { vantoAssign(m_selectedApp, value, this, &CreateWizardUIState::selectedAppChanged); }
void CreateWizardUIState::setCustomBaseName(const QString &value) { vantoAssign(m_customBaseName, value, this, &CreateWizardUIState::customBaseNameChanged); }
void CreateWizardUIState::setWebURL(const QString &value) { vantoAssign(m_webURL, value, this, &CreateWizardUIState::webURLChanged); }
// Labels and data folders keep their length here, so going from 3 copies to 2 and back to 3 finds
// the third label again.
void CreateWizardUIState::setInstanceCount(int value) { vantoAssign(m_instanceCount, value, this, &CreateWizardUIState::instanceCountChanged); }
void CreateWizardUIState::setCustomLabels(const QStringList &value) { vantoAssign(m_customLabels, value, this, &CreateWizardUIState::customLabelsChanged); }
void CreateWizardUIState::setCustomDataFolders(const QList<std::optional<QString>> &value) { vantoAssign(m_customDataFolders, value, this, &CreateWizardUIState::customDataFoldersChanged); }
void CreateWizardUIState::setIconStyle(const IconStyleConfig &value) { vantoAssign(m_iconStyle, value, this, &CreateWizardUIState::iconStyleChanged); }
void CreateWizardUIState::setDockEffects(const DockIconEffectsConfig &value) { vantoAssign(m_dockEffects, value, this, &CreateWizardUIState::dockEffectsChanged); }
void CreateWizardUIState::setStrategy(IsolationStrategy value) { vantoAssign(m_strategy, value, this, &CreateWizardUIState::strategyChanged); }
void CreateWizardUIState::setSharedDataRootPath(const QString &value) { vantoAssign(m_sharedDataRootPath, value, this, &CreateWizardUIState::sharedDataRootPathChanged); }
void CreateWizardUIState::setIsolateHomeAndKeyring(bool value) { vantoAssign(m_isolateHomeAndKeyring, value, this, &CreateWizardUIState::isolateHomeAndKeyringChanged); }
void CreateWizardUIState::setEraseDataOnExit(bool value) { vantoAssign(m_eraseDataOnExit, value, this, &CreateWizardUIState::eraseDataOnExitChanged); }
void CreateWizardUIState::setEnvVarsText(const QString &value) { vantoAssign(m_envVarsText, value, this, &CreateWizardUIState::envVarsTextChanged); }
void CreateWizardUIState::setCliArgsText(const QString &value) { vantoAssign(m_cliArgsText, value, this, &CreateWizardUIState::cliArgsTextChanged); }
void CreateWizardUIState::setInfoPlistOverridesText(const QString &value) { vantoAssign(m_infoPlistOverridesText, value, this, &CreateWizardUIState::infoPlistOverridesTextChanged); }
void CreateWizardUIState::setEnableOpenWithAndURLForwarding(bool value) { vantoAssign(m_enableOpenWithAndURLForwarding, value, this, &CreateWizardUIState::enableOpenWithAndURLForwardingChanged); }
void CreateWizardUIState::setAppearance(AppearanceOverride value) { vantoAssign(m_appearance, value, this, &CreateWizardUIState::appearanceChanged); }
void CreateWizardUIState::setKeepDockProxy(bool value) { vantoAssign(m_keepDockProxy, value, this, &CreateWizardUIState::keepDockProxyChanged); }
void CreateWizardUIState::setAddToDock(bool value)
{
    // A request to turn this on while a reason is set is stored as false, without an error.
    vantoAssign(m_addToDock, value && m_dockUnavailableReason.isEmpty(), this, &CreateWizardUIState::addToDockChanged);
}

void CreateWizardUIState::setDockUnavailableReason(const QString &value)
{
    // The reason is stored before the switch goes off, so a listener of addToDockChanged already
    // reads the new reason.
    vantoAssign(m_dockUnavailableReason, value, this, &CreateWizardUIState::dockUnavailableReasonChanged);
    // Clearing the reason does not turn addToDock back on; it has to be set again.
    if (!value.isEmpty())
        setAddToDock(false);
}
void CreateWizardUIState::setAutoRestartOnExit(bool value) { vantoAssign(m_autoRestartOnExit, value, this, &CreateWizardUIState::autoRestartOnExitChanged); }
void CreateWizardUIState::setWebUserAgentPreset(WebAppUserAgentPreset value) { vantoAssign(m_webUserAgentPreset, value, this, &CreateWizardUIState::webUserAgentPresetChanged); }
void CreateWizardUIState::setProxy(const CloneProxyConfig &value) { vantoAssign(m_proxy, value, this, &CreateWizardUIState::proxyChanged); }
void CreateWizardUIState::setProxyPortText(const QString &value) { vantoAssign(m_proxyPortText, value, this, &CreateWizardUIState::proxyPortTextChanged); }
void CreateWizardUIState::setFetchingFavicon(bool value) { vantoAssign(m_isFetchingFavicon, value, this, &CreateWizardUIState::isFetchingFaviconChanged); }
void CreateWizardUIState::setSubmitting(bool value) { vantoAssign(m_isSubmitting, value, this, &CreateWizardUIState::isSubmittingChanged); }
void CreateWizardUIState::setValidationError(const std::optional<QString> &value) { vantoAssign(m_validationError, value, this, &CreateWizardUIState::validationErrorChanged); }

bool CreateWizardUIState::holdsTypedInput() const
{
    // Choosing an application copies its name into the base name, so a name equal to it is not the
    // user's own.
    const QString chosenName = m_selectedApp ? m_selectedApp->name : QString();
    // The comparison is untrimmed: "Editor " beside a chosen "Editor" counts as typed, while a
    // field of blanks does not.
    const bool ownName = !m_customBaseName.trimmed().isEmpty() && m_customBaseName != chosenName;
    // The address field starts with the scheme alone.
    const bool ownAddress = !m_webURL.trimmed().isEmpty() && m_webURL.trimmed() != u"https://"_s;
    // Both lists are cut to the shorter length before comparing, so a list of 2 labels is held
    // against the first 2 starting ones, and a shorter list alone is no edit. The kept starting
    // labels are compared, not fresh defaults, because the language may have changed since.
    const bool ownLabels = m_customLabels.mid(0, m_startingLabels.size()) != m_startingLabels.mid(0, m_customLabels.size());
    // Icon style, data folders and switches are not part of this test.
    return ownName || ownLabels || !m_appSearch.trimmed().isEmpty() || ownAddress ||
           !m_envVarsText.trimmed().isEmpty() || !m_cliArgsText.trimmed().isEmpty() ||
           !m_infoPlistOverridesText.trimmed().isEmpty() || !m_proxy.host.trimmed().isEmpty();
}

QString CreateWizardUIState::effectiveBaseName() const
{
    // A name of blanks counts as none and falls through to the next source.
    const QString typed = m_customBaseName.trimmed();
    if (!typed.isEmpty())
        return typed;
    // The kind plays no part in this order: a selected application comes before the address for a
    // web app too.
    if (m_selectedApp)
        return m_selectedApp->name;
    // The starting address is a scheme without a host, so it falls through to the fixed name.
    const QUrl url(m_webURL);
    if (url.isValid() && !url.host().isEmpty())
        return url.host();
    return u"App"_s;
}

QStringList CreateWizardUIState::defaultLabels(VantoLanguage language)
{
    QStringList labels{vantoText(u"Work"_s, u"İş"_s, language), vantoText(u"Personal"_s, u"Kişisel"_s, language)};
    // The first two copies have words, so numbering starts at 3 and runs to 10. That makes ten
    // labels, in step with maximumCopies.
    for (int copy = 3; copy <= maximumCopies; ++copy)
        labels.append(QString::number(copy));
    return labels;
}

IconStyleConfig CreateWizardUIState::defaultIconStyle(VantoLanguage language)
{
    IconStyleConfig style;
    // The same words as the first entry of defaultLabels; change both together, or the badge and
    // the first copy's label drift apart.
    style.badgeText = vantoText(u"Work"_s, u"İş"_s, language);
    // A starting value for the wizard: buildCreateSpecs replaces it with a palette colour for each
    // copy.
    style.badgeColorHex = u"#3B82F6"_s;
    style.badgeStyle = IconBadgeStyle::outlinedLabel;
    style.colorFilter = IconColorFilter::original;
    style.hueDegrees = 0;
    style.showRing = false;
    // No image at first; fetchSiteIcon fills this in after a successful download.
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
    // The profiles below are filled in although the effects are off, so switching them on finds
    // complete settings.
    effects.isEnabled = false;
    effects.useSeparateClosedSettings = true;
    effects.useSeparateBatterySettings = false;
    effects.runningAC = DockEffectSettings::defaultSettings();
    effects.runningBattery = DockEffectSettings::defaultSettings();
    // The running battery profile differs from the mains one in its frame rate alone.
    effects.runningBattery.fps = 5;
    effects.closedAC = DockEffectSettings::defaultSettings();
    effects.closedAC.opacityPercent = 85;
    effects.closedAC.desaturatePercent = 30;
    // Copied by value, so it must come after the opacity and desaturation lines; a later change to
    // closedAC would not reach it.
    effects.closedBattery = effects.closedAC;
    return effects;
}
