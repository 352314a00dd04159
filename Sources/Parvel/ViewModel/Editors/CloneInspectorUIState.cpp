/*
 * Edits one clone as a draft held against a base record, so that a save can tell the user's
 * changes from the rest. Text fields live beside the draft and enter it only through
 * applyTextFieldsToDraft, which save calls before handing draft and base to the view model. Saves
 * and fetches remember the value of m_shown they began with; when showClone has raised it since,
 * their result no longer touches this state.
 */
#include "Parvel/ViewModel/Editors/CloneInspectorUIState.h"

#include "Parvel/ViewModel/CloneStudioViewModel.h"
#include "ParvelCore/Model/CloneOptionParser.h"
#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/Foundation/State/VantoAssign.h"

#include <QFutureWatcher>
#include <QPointer>

using namespace Qt::StringLiterals;

CloneInspectorUIState::CloneInspectorUIState(const CloneInstance &clone, QObject *parent)
    : QObject(parent)
    , m_draft(clone)
    , m_base(clone)
    , m_customArgsText(CloneOptionParser::formatCLIArguments(clone.customArguments))
    , m_envText(CloneOptionParser::formatKeyValuePairs(clone.environmentVariables))
    , m_infoPlistText(CloneOptionParser::formatKeyValuePairs(clone.infoPlistOverrides))
    , m_proxyPortText(QString::number(clone.proxy.port))
{
}

void CloneInspectorUIState::showClone(const CloneInstance &clone)
{
    // Raised for the same clone shown again as well. A save begun at 3 finds 4 when it ends, and
    // so cannot clear the saving flag of a newer save.
    ++m_shown;
    // The base has no signal of its own; set before the draft, it is already right for whoever
    // reacts to draftChanged.
    m_base = clone;
    // The draft first: the environment's notice that follows its text reads the draft's strategy.
    setDraft(clone);
    setCustomArgsText(CloneOptionParser::formatCLIArguments(clone.customArguments));
    setEnvText(CloneOptionParser::formatKeyValuePairs(clone.environmentVariables));
    setInfoPlistText(CloneOptionParser::formatKeyValuePairs(clone.infoPlistOverrides));
    setProxyPortText(QString::number(clone.proxy.port));
    // Cleared here because a save or fetch from before skips its own clearing once the count has
    // moved on.
    setFetchingFavicon(false);
    setSaving(false);
    setSelectedTab(appearanceTab);
}

void CloneInspectorUIState::setSelectedTab(int tab) { vantoAssign(m_selectedTab, tab, this, &CloneInspectorUIState::selectedTabChanged); }
void CloneInspectorUIState::setDraft(const CloneInstance &draft) { vantoAssign(m_draft, draft, this, &CloneInspectorUIState::draftChanged); }
void CloneInspectorUIState::setCustomArgsText(const QString &text) { vantoAssign(m_customArgsText, text, this, &CloneInspectorUIState::customArgsTextChanged); }
void CloneInspectorUIState::setEnvText(const QString &text) { vantoAssign(m_envText, text, this, &CloneInspectorUIState::envTextChanged); }
void CloneInspectorUIState::setInfoPlistText(const QString &text) { vantoAssign(m_infoPlistText, text, this, &CloneInspectorUIState::infoPlistTextChanged); }
void CloneInspectorUIState::setProxyPortText(const QString &text) { vantoAssign(m_proxyPortText, text, this, &CloneInspectorUIState::proxyPortTextChanged); }
void CloneInspectorUIState::setFetchingFavicon(bool fetching) { vantoAssign(m_isFetchingFavicon, fetching, this, &CloneInspectorUIState::isFetchingFaviconChanged); }
void CloneInspectorUIState::setSaving(bool saving) { vantoAssign(m_isSaving, saving, this, &CloneInspectorUIState::isSavingChanged); }

VariablesNotice CloneInspectorUIState::envNotice(VantoLanguage language) const
{
    // Parsed from the text as typed, since the draft's variables may be older until the texts are
    // applied.
    return variablesNotice(CloneOptionParser::parseKeyValuePairs(m_envText), language,
                           isNativeVirtualHome(m_draft.strategy) && m_draft.ownSessionBus);
}

void CloneInspectorUIState::applyTextFieldsToDraft()
{
    // Works on a copy, so the draft changes in one step and no listener sees it with only some
    // texts parsed.
    CloneInstance draft = m_draft;
    draft.customArguments = CloneOptionParser::parseCLIArguments(m_customArgsText);
    draft.environmentVariables = CloneOptionParser::parseKeyValuePairs(m_envText);
    draft.infoPlistOverrides = CloneOptionParser::parseKeyValuePairs(m_infoPlistText);
    // Text such as 70000 or abc leaves the draft's port as it was, and the field keeps what was
    // typed.
    if (const std::optional<int> port = CloneProxyConfig::parsePort(m_proxyPortText))
        draft.proxy.port = *port;
    setDraft(draft);
}

void CloneInspectorUIState::adoptStoredRecord(const CloneInstance &stored)
{
    if (stored.id != m_draft.id)
        return;
    const auto follow = [&stored](CloneInstance &record) {
        record.shortcutBundlePath = stored.shortcutBundlePath;
        record.shortcutBundleIdentifier = stored.shortcutBundleIdentifier;
        record.profileDirectoryPath = stored.profileDirectoryPath;
        record.previewIconPath = stored.previewIconPath;
        record.createdAt = stored.createdAt;
        record.lastLaunchedAt = stored.lastLaunchedAt;
        record.launchCount = stored.launchCount;
        record.isFavorite = stored.isFavorite;
    };
    // Base and draft must both follow. If a launch count goes from 4 to 5 in only one of them, the
    // difference would look like an edit by the user.
    follow(m_base);
    CloneInstance draft = m_draft;
    follow(draft);
    setDraft(draft);
}

void CloneInspectorUIState::save(CloneStudioViewModel &viewModel)
{
    // The environment field names what it refuses; nothing is saved until it is mended.
    if (m_isSaving || envNotice(viewModel.language()).refuses)
        return;
    applyTextFieldsToDraft();
    const CloneInstance copy = m_draft;
    // Copied before markSaved() overwrites it. Taken afterwards, the base would equal the draft
    // and no edit would be left to save.
    const CloneInstance base = m_base;
    markSaved();
    setSaving(true);
    // A child of this state, so it goes when the state goes, and its connection with it. The
    // future is set only after connecting, so that the finished signal is not missed.
    auto *watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, shown = m_shown] {
        watcher->deleteLater();
        if (shown == m_shown)
            setSaving(false);
    });
    watcher->setFuture(viewModel.saveAndRebuildClone(copy, base));
}

void CloneInspectorUIState::fetchSiteIcon(CloneStudioViewModel &viewModel)
{
    if (m_isFetchingFavicon || !m_draft.webURL)
        return;
    setFetchingFavicon(true);
    // The fetch may outlast the view model; the pointer then turns null, where a captured
    // reference would dangle.
    QPointer<CloneStudioViewModel> model = &viewModel;
    whenFinished(*this, viewModel.fetchSiteIcon(*m_draft.webURL), [this, model, shown = m_shown](const std::optional<QString> &saved) {
        if (shown != m_shown)
            return;
        // Cleared before the outcome is looked at, so a failed fetch or a vanished model still
        // allows another try.
        setFetchingFavicon(false);
        if (!model)
            return;
        const VantoLanguage l = model->language();
        if (!saved) {
            model->showToast(vantoText(u"Could not fetch site icon for this URL"_s, u"Bu adres için site ikonu indirilemedi"_s, l), true);
            return;
        }
        // Takes the draft as it is now, not as it was when the fetch began, so edits made
        // meanwhile are kept.
        CloneInstance draft = m_draft;
        draft.iconStyle.customIconImagePath = *saved;
        setDraft(draft);
        model->showToast(vantoText(u"Fetched site icon — click Save & Rebuild to apply"_s,
                                   u"Site ikonu indirildi — uygulamak için Kaydet ve Yenile'ye tıklayın"_s, l),
                         false);
    });
}
