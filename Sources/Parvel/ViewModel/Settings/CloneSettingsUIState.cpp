/*
 * Connects the settings sheet's controls to the studio model and to the login item. Switches are
 * written through to the model by writeSetting(), while the login item is changed in the system
 * and then read back into a cached property. The signature line and the example commands are
 * static and depend on no instance. The view model is held by reference and must outlive this
 * object.
 */
#include "Parvel/ViewModel/Settings/CloneSettingsUIState.h"

#include "Parvel/ViewModel/CloneStudioViewModel.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/Foundation/Localization/VantoPlatformTerms.h"
#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/Foundation/Permissions/VantoLaunchAtLogin.h"
#include "VantoKit/Foundation/State/VantoAssign.h"

#include <QDir>
#include <QStringList>

using namespace Qt::StringLiterals;

CloneSettingsUIState::CloneSettingsUIState(CloneStudioViewModel &viewModel, VantoCodeSignatureStatus signatureStatus,
                                           Platform::Bundle studioBundle, QObject *parent)
    : QObject(parent)
    , m_viewModel(viewModel)
    , m_launchAtLogin(VantoLaunchAtLogin::isEnabled())
    , m_signatureStatus(std::move(signatureStatus))
    , m_studioBundle(std::move(studioBundle))
{
}

void CloneSettingsUIState::setSelectedTab(int tab)
{
    vantoAssign(m_selectedTab, tab, this, &CloneSettingsUIState::selectedTabChanged);
}

void CloneSettingsUIState::setLaunchAtLogin(bool enabled)
{
    vantoAssign(m_launchAtLogin, enabled, this, &CloneSettingsUIState::launchAtLoginChanged);
}

// The pointer to member picks the switch, so one method serves every bool field of ParvelSettings.
void CloneSettingsUIState::writeSetting(bool ParvelSettings::*field, bool value)
{
    m_viewModel.changeSettings([field, value](ParvelSettings &settings) { settings.*field = value; });
    // Runs after the change, whichever field was written, and passes the visibility as the model
    // now holds it. An empty callback is skipped.
    if (const auto &callback = m_viewModel.onMenuBarVisibilityChanged())
        callback(m_viewModel.settings().showMenuBarController);
}

void CloneSettingsUIState::changeLaunchAtLogin(bool enabled)
{
    VantoLaunchAtLogin::setEnabled(enabled);
    // Reads the state back instead of trusting `enabled`: if the system did not take the change,
    // the property keeps showing what is really set.
    setLaunchAtLogin(VantoLaunchAtLogin::isEnabled());
}

void CloneSettingsUIState::openProfilesFolder()
{
    // absolutePath() yields nothing for a path that names no usable folder; returning then keeps
    // mkpath from creating directories relative to the working directory.
    const std::optional<QString> folder = CloneStudioViewModel::absolutePath(m_viewModel.settings().defaultProfilesDirectoryPath);
    if (!folder)
        return;
    // A folder that cannot be made is still asked for: the file manager says what it finds.
    QDir().mkpath(*folder);
    m_viewModel.revealInFileManager(*folder);
}

CloneSettingsUIState::SignatureLine CloneSettingsUIState::signatureLine(const VantoCodeSignatureStatus &status,
                                                                        VantoLanguage language)
{
    // Nothing on Linux checks a signature, whatever a bundle says of its own: its absence is
    // information, not a warning, and no signature is named as if it counted.
    Q_UNUSED(status);
    // Both texts are built before vantoText picks one, and both take the term in `language`, so
    // the chosen sentence and its term agree.
    return {u"info.circle.fill"_s, VantoGlassTokens::textSecondary(),
            vantoText(u"Parvel and its shortcuts: "_s + VantoPlatformTerms::notCodeSigned(language),
                      u"Parvel ve kısayolları: "_s + VantoPlatformTerms::notCodeSigned(language), language)};
}

QString CloneSettingsUIState::exampleCommands()
{
    // Shared by the detect and create examples, so both name the same desktop entry.
    const QString chromium = u"/usr/share/applications/chromium.desktop"_s;
    // Joined with line breaks between the commands, none after the last.
    return QStringList{
        u"parvel-cli list --json"_s,
        u"parvel-cli detect "_s + chromium + u" --json"_s,
        u"parvel-cli create "_s + chromium + u" --name \"Chromium\" --count 3"_s,
        u"parvel-cli create-web \"https://web.whatsapp.com\" --name \"WhatsApp\" --count 2"_s,
        u"parvel-cli launch \"Chromium — 2\""_s,
        u"parvel-cli stop \"Chromium — 2\""_s,
        u"parvel-cli doctor --json"_s,
    }
        .join(u'\n');
}
