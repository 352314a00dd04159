/*
 * Builds the whole menu in its constructor from one reading of the view model: running state, Dock
 * pin, storage sizes and language are taken before the first item is added. Nothing updates them
 * afterwards, so a menu describes its clone as it was when constructed. Each entry goes through
 * the local item() helper, and its action holds a copy of the clone plus a pointer to the view
 * model, which must outlive the menu.
 */
#include "Parvel/Panes/CloneRowContextMenu.h"

#include "Parvel/ViewModel/CloneStudioViewModel.h"
#include "Parvel/ViewModel/StudioText.h"
#include "VantoKit/Foundation/Localization/VantoPlatformTerms.h"
#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/FoundationUI/Symbols/VantoSymbolImage.h"
#include "VantoKit/FoundationUI/Text/VantoActionText.h"

using namespace Qt::StringLiterals;

// A folder the last look could not read has no size: said so, as the card does, not "Zero KB".
static QString sizeText(bool unreadable, qint64 bytes, VantoLanguage language)
{
    // The flag wins over the number: with unreadable set, 0 bytes and 5000 bytes both give "?".
    return unreadable ? u"?"_s : StudioText::fileSize(bytes, language);
}

CloneRowContextMenu::CloneRowContextMenu(CloneStudioViewModel &viewModel, const CloneInstance &clone, QWidget *parent)
    : QMenu(parent)
{
    setObjectName(u"cloneRowContextMenu"_s);
    const VantoLanguage language = viewModel.language();
    const auto text = [language](const QString &en, const QString &tr) { return vantoText(en, tr, language); };
    const bool running = viewModel.isRunning(clone.id);
    const bool pinned = viewModel.dockPinnedCloneIDs().contains(clone.id);
    const CloneProcessCoordinator::StorageBreakdown breakdown = viewModel.storageBreakdown(clone.id);
    const QString profileText = sizeText(breakdown.profileUnreadable, breakdown.profileDataBytes, language);
    // The total follows the profile's unreadable flag too, so one unreadable profile puts "?" in
    // the delete title as well as in the data folder and reset titles.
    const QString totalText = sizeText(breakdown.profileUnreadable, breakdown.totalBytes(), language);
    CloneStudioViewModel *model = &viewModel;
    // Symbols in the menu's own text colour: the menu is the desktop's, light or dark.
    const QColor symbolColor = palette().color(QPalette::WindowText);
    // The menu is the receiver of the connection, so an action cannot run once the menu is gone.
    // The action is returned for callers that still have to change it, as the Dock and delete
    // entries do.
    const auto item = [this, symbolColor](const QString &title, const QString &symbol, std::function<void()> action) {
        QAction *added = addAction(vantoActionText(title), this, std::move(action));
        added->setProperty("symbol", symbol);
        added->setIcon(VantoSymbolImage::icon(symbol, symbolColor));
        return added;
    };

    // Both titles lead to the same launchClone() call; only the wording and the symbol depend on
    // the running state.
    item(running ? text(u"Focus Windows"_s, u"Pencereleri Öne Getir"_s) : text(u"Launch Clone"_s, u"Klonu Başlat"_s),
         running ? u"macwindow"_s : u"play.fill"_s, [model, clone] { model->launchClone(clone); });
    if (running) {
        // The last argument alone tells the two stops apart: false here, true for Force Stop.
        item(text(u"Stop Clone"_s, u"Klonu Durdur"_s), u"stop.fill"_s, [model, clone] { model->stopClone(clone, false); });
        // Ends it without letting it save: for a clone that was asked to quit and stays.
        item(text(u"Force Stop"_s, u"Zorla Durdur"_s), u"xmark.octagon.fill"_s, [model, clone] { model->stopClone(clone, true); });
    }
    addSeparator();
    QAction *dock = item(pinned ? text(u"Remove from Dock"_s, u"Dock'tan Kaldır"_s)
                                : text(u"Add to Dock"_s, u"Dock'a Ekle"_s),
                         u"dock.rectangle"_s, [model, clone] { model->toggleDockPin(clone); });
    // An empty reason means the Dock can be used. Otherwise the entry stays visible but disabled,
    // and tooltips must be switched on because QMenu does not show those of its actions by
    // default.
    if (const QString noDock = viewModel.dockUnavailableReason(); !noDock.isEmpty()) {
        dock->setEnabled(false);
        dock->setToolTip(noDock);
        setToolTipsVisible(true);
    }
    item(text(u"Reveal .app in File Manager"_s, u".app Kısayolunu Dosya Yöneticisinde Göster"_s), u"folder"_s,
         [model, clone] { model->revealInFileManager(clone.shortcutBundlePath); });
    item(text(u"Open Data Folder ("_s + profileText + u')', u"Veri Klasörünü Aç ("_s + profileText + u')'), u"externaldrive"_s,
         [model, clone] { model->showDataFolder(clone); });
    // The flag passed to duplicateExistingClone() is what separates this entry from the fork
    // below: false for a fresh profile, true to take settings and data along.
    item(text(u"Create Another Copy (Fresh Profile)"_s, u"Bir Kopya Daha Oluştur (Temiz Profil)"_s), u"plus.square.on.square"_s,
         [model, clone] { model->duplicateExistingClone(clone, false); });
    const QString copyOnWrite = VantoPlatformTerms::copyOnWriteClone(viewModel.language());
    item(text(u"Fork Copy with Settings & Data ("_s + copyOnWrite + u')', u"Ayar + Veri ile Kopyala ("_s + copyOnWrite + u')'),
         u"doc.on.doc.fill"_s,
         [model, clone] { model->duplicateExistingClone(clone, true); });
    // The link is made when the entry is clicked, not when the menu is built.
    item(text(u"Copy Automation Deep-Link (parvel://)"_s, u"Otomasyon Linkini Kopyala (parvel://)"_s), u"link"_s,
         [model, clone] { model->copyToClipboard(model->deepLinkURL(clone), u"Deep-Link"_s); });
    item(text(u"Rebuild Shortcut"_s, u"Kısayolu Yeniden Oluştur"_s), u"hammer"_s, [model, clone] { model->rebuildClone(clone); });
    item(text(u"Export Backup (.zip)…"_s, u"Yedeği Dışa Aktar (.zip)…"_s), u"square.and.arrow.up"_s,
         [model, clone] { model->exportCloneBackup(clone); });
    addSeparator();
    item(text(u"Clean Caches (Keep Logins)"_s, u"Önbelleği Temizle (Oturum Korunur)"_s), u"sparkles"_s,
         [model, clone] { model->cleanCache(clone); });
    item(text(u"Reset Profile Data ("_s + profileText + u')', u"Profil Verisini Sıfırla ("_s + profileText + u')'), u"eraser"_s,
         [model, clone] { model->resetProfileData(clone); });
    // Deletes nothing itself: it only hands the clone to the model as the pending deletion,
    // whereas the cleaning and reset entries call their operation directly.
    QAction *remove = item(text(u"Delete Clone & Data ("_s + totalText + u")…"_s, u"Klonu ve Veriyi Sil ("_s + totalText + u")…"_s),
                           u"trash"_s, [model, clone] { model->setPendingDeleteClone(clone); });
    remove->setProperty("destructive", true);
}
