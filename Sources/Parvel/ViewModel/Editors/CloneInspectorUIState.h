#pragma once

#include "ParvelCore/Model/CloneInstance.h"

#include <QObject>

#include <optional>

class CloneStudioViewModel;

// The inspector's state for the clone it shows: the tab on show, the draft every control
// writes, the four texts of the Advanced tab (parsed into the draft only when saving) and the
// two busy flags. Another clone selected starts it over for that clone (showClone).
class CloneInspectorUIState : public QObject {
    Q_OBJECT
    Q_PROPERTY(int selectedTab READ selectedTab WRITE setSelectedTab NOTIFY selectedTabChanged)
    Q_PROPERTY(CloneInstance draft READ draft WRITE setDraft NOTIFY draftChanged)
    Q_PROPERTY(QString customArgsText READ customArgsText WRITE setCustomArgsText NOTIFY customArgsTextChanged)
    Q_PROPERTY(QString envText READ envText WRITE setEnvText NOTIFY envTextChanged)
    Q_PROPERTY(QString infoPlistText READ infoPlistText WRITE setInfoPlistText NOTIFY infoPlistTextChanged)
    Q_PROPERTY(QString proxyPortText READ proxyPortText WRITE setProxyPortText NOTIFY proxyPortTextChanged)
    Q_PROPERTY(bool isFetchingFavicon READ isFetchingFavicon WRITE setFetchingFavicon NOTIFY isFetchingFaviconChanged)
    Q_PROPERTY(bool isSaving READ isSaving WRITE setSaving NOTIFY isSavingChanged)
public:
    static constexpr int appearanceTab = 0;
    static constexpr int dockEffectsTab = 1;
    static constexpr int advancedTab = 2;

    explicit CloneInspectorUIState(const CloneInstance &clone, QObject *parent = nullptr);

    // Starts over for the clone (another, or the same one shown again): its record as draft
    // and base, its texts, the first tab, neither flag set; what a save or fetch begun before
    // brings back is dropped.
    void showClone(const CloneInstance &clone);

    int selectedTab() const { return m_selectedTab; }
    void setSelectedTab(int tab);
    const CloneInstance &draft() const { return m_draft; }
    void setDraft(const CloneInstance &draft);
    // The record as the editing began, or as last saved: what differs from it in the draft is
    // what the user edited, and only that is saved.
    const CloneInstance &base() const { return m_base; }
    // The draft was handed over to be saved.
    void markSaved() { m_base = m_draft; }
    const QString &customArgsText() const { return m_customArgsText; }
    void setCustomArgsText(const QString &text);
    const QString &envText() const { return m_envText; }
    void setEnvText(const QString &text);
    // What the environment field says of the names typed into it (follows envTextChanged); a
    // draft whose names it refuses is not saved.
    VariablesNotice envNotice(VantoLanguage language) const;
    const QString &infoPlistText() const { return m_infoPlistText; }
    void setInfoPlistText(const QString &text);
    const QString &proxyPortText() const { return m_proxyPortText; }
    void setProxyPortText(const QString &text);
    bool isFetchingFavicon() const { return m_isFetchingFavicon; }
    void setFetchingFavicon(bool fetching);
    // True while this clone's save and rebuild runs; a second save waits for it to end.
    bool isSaving() const { return m_isSaving; }
    void setSaving(bool saving);

    // Fetch site icon: the icon of the draft's web address, fetched by the model, becomes the
    // draft's custom icon; a toast says how it went. One fetch at a time; a result that comes
    // after this state has gone is dropped.
    void fetchSiteIcon(CloneStudioViewModel &viewModel);
    // "Save & Rebuild Shortcut": parses the texts into the draft and hands a copy to the model;
    // ignored while this clone's save still runs. A save that ends after this state has gone
    // touches nothing.
    void save(CloneStudioViewModel &viewModel);
    // Parses the four texts into the draft; a port that is not 1…65535 keeps the stored one.
    void applyTextFieldsToDraft();
    // The stored record changed: the fields the engine owns (bundle, profile folder, preview,
    // dates, counts, favourite mark) follow it, so saving the draft never writes old ones back.
    void adoptStoredRecord(const CloneInstance &stored);

signals:
    void selectedTabChanged();
    void draftChanged();
    void customArgsTextChanged();
    void envTextChanged();
    void infoPlistTextChanged();
    void proxyPortTextChanged();
    void isFetchingFaviconChanged();
    void isSavingChanged();

private:
    int m_selectedTab = appearanceTab;
    CloneInstance m_draft;
    CloneInstance m_base;
    QString m_customArgsText;
    QString m_envText;
    QString m_infoPlistText;
    QString m_proxyPortText;
    bool m_isFetchingFavicon = false;
    bool m_isSaving = false;
    // Counts the clones shown: a save or fetch of an earlier one leaves this one alone.
    quint64 m_shown = 0;
};
