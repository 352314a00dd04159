/*
 * Builds the main menu as a description made of closures and starts the studio with it. Titles,
 * enabled states and actions ask the view model when they are called, so the description holds no
 * copy of the language or the selection. Those closures refer to the delegate and its model, which
 * therefore must outlive the menus. main sets up the process first, then creates the delegate,
 * derives the menus from it and hands both to the launcher.
 */
#include "Parvel/App/ParvelMain.h"

#include "Parvel/App/ParvelAppDelegate.h"
#include "Parvel/ViewModel/CloneStudioViewModel.h"
#include "Parvel/ViewModel/StudioStart.h"
#include "ParvelCore/Model/ParvelPaths.h"
#include "VantoKit/Chrome/VantoAppKitLauncher.h"
#include "VantoKit/Foundation/Localization/VantoText.h"

#include <QApplication>

using namespace Qt::StringLiterals;

namespace ParvelMain {
namespace {

// The modifiers used by the shortcuts below. Several keys serve two items, told apart by shift:
// "n" alone starts an application clone and with shift a web one.
constexpr quint64 command = VantoModifier::command;
constexpr quint64 commandShift = VantoModifier::command | VantoModifier::shift;

} // namespace

VantoMainMenuDescription menus(ParvelAppDelegate &delegate)
{
    CloneStudioViewModel &model = delegate.viewModel();
    // Returns a closure instead of a string, so the language is read each time the title is asked
    // for: "Settings…" or "Ayarlar…". Both texts are captured by value because the arguments are
    // temporaries.
    const auto title = [&model](const QString &en, const QString &tr) -> VantoMenuElement::Title {
        return [&model, en, tr] { return vantoText(en, tr, model.language()); };
    };
    // Shorthand for the usual item, filling in the two parameters that only the delete item below
    // sets differently or spells out.
    const auto item = [](VantoMenuElement::Title title, const QString &key, quint64 modifiers, VantoMenuElement::Condition isEnabled,
                         VantoMenuElement::Action action) {
        return VantoMenuElement::item(std::move(title), key, modifiers, std::move(isEnabled), {}, false, std::move(action));
    };
    // Menu items that open something show the studio window first.
    const auto showing = [&delegate](std::function<void()> action) -> VantoMenuElement::Action {
        // The action is moved into the closure, since the parameter ends with this call. The
        // window comes first so that a wizard, sheet or dialog has it in front of the user.
        return [&delegate, action = std::move(action)] {
            delegate.showStudioWindow();
            action();
        };
    };
    // Copied into the items that need a selected clone. It is worked out on each call, so it
    // follows the selection.
    const VantoMenuElement::Condition hasSelection = [&model] { return model.selectedClone().has_value(); };

    const QList<VantoMenuElement> file{
        item(title(u"New App Clone (×1 / ×2 / ×3)…"_s, u"Yeni Uygulama Klonu (×1 / ×2 / ×3)…"_s), u"n"_s, command, {},
             showing([&model] { model.openCreateWizard(CloneKind::appInstance, std::nullopt); })),
        item(title(u"New Isolated Web App…"_s, u"Yeni İzole Web Uygulaması…"_s), u"n"_s, commandShift, {},
             showing([&model] { model.openCreateWizard(CloneKind::webApp, std::nullopt); })),
        VantoMenuElement::divider(),
        item(title(u"Browse Any Application to Clone…"_s, u"Klonlanacak Uygulamayı Seç…"_s), u"o"_s, command, {},
             showing([&model] { model.presentBrowseAppPanel(); })),
        item(title(u"Open Shortcuts Folder in File Manager"_s, u"Kısayollar Klasörünü Dosya Yöneticisinde Aç"_s), u"f"_s, commandShift, {},
             [&model] { model.revealOutputFolder(); }),
        VantoMenuElement::divider(),
        item(title(u"Export Selected Clone Backup…"_s, u"Seçili Klonu Yedekle…"_s), u"e"_s, commandShift, hasSelection,
             [&model] {
                 // The selection is fetched again here, as it may have gone since the item was
                 // last found enabled. Without one the action does nothing. The clone items below
                 // do the same.
                 if (const std::optional<CloneInstance> clone = model.selectedClone())
                     model.exportCloneBackup(*clone);
             }),
        item(title(u"Import Clone from Backup (.zip)…"_s, u"Yedekten Klon İçe Aktar (.zip)…"_s), u"i"_s, commandShift, {},
             showing([&model] { model.importCloneBackup(); })),
    };

    const QList<VantoMenuElement> clones{
        item(title(u"Launch / Focus Selected"_s, u"Seçili Klonu Başlat / Odakla"_s), u"\r"_s, command, hasSelection,
             [&model] {
                 if (const std::optional<CloneInstance> clone = model.selectedClone())
                     model.launchClone(*clone);
             }),
        item(title(u"Stop Selected Clone"_s, u"Seçili Klonu Durdur"_s), u"."_s, command,
             [&model] {
                 // A selection is not enough here: the clone must also be running. The && stops
                 // before clone->id is read when nothing is selected.
                 const std::optional<CloneInstance> clone = model.selectedClone();
                 return clone && model.isRunning(clone->id);
             },
             [&model] {
                 if (const std::optional<CloneInstance> clone = model.selectedClone())
                     model.stopClone(*clone, false);
             }),
        item(title(u"Stop All Running Clones"_s, u"Tüm Çalışan Klonları Durdur"_s), u"."_s, commandShift,
             [&model] { return model.runningCount() > 0; }, [&model] { model.stopAllRunningClones(); }),
        item(title(u"Rebuild Selected Shortcut"_s, u"Seçili Kısayolu Yeniden Oluştur"_s), u"b"_s, command, hasSelection,
             [&model] {
                 if (const std::optional<CloneInstance> clone = model.selectedClone())
                     model.rebuildClone(*clone);
             }),
        // Ctrl+Backspace deletes a word in a text field here: while one is edited the key is its.
        VantoMenuElement::item(title(u"Delete Selected Clone…"_s, u"Seçili Klonu Sil…"_s), QString(QChar(0x08)), command,
                               hasSelection, {}, true,
                               [&model] {
                                   // Nothing is deleted at this point; the clone is only recorded
                                   // in the model as pending.
                                   if (const std::optional<CloneInstance> clone = model.selectedClone())
                                       model.setPendingDeleteClone(clone);
                               }),
        VantoMenuElement::divider(),
        item(title(u"Run Health Check (Doctor)"_s, u"Sağlık Denetimi Çalıştır"_s), u"d"_s, commandShift, {},
             showing([&model] { model.runDoctorAudit(); })),
        item(title(u"Rescan Installed Apps"_s, u"Kurulu Uygulamaları Tara"_s), u"r"_s, command, {},
             [&model] { model.scanInstalledApps(true); }),
        VantoMenuElement::divider(),
        // The submenu stores and announces the choice; the model takes it from the announcement.
        VantoMenuElement::languageSubmenu([&model] { return model.language(); }, {}),
    };

    VantoMainMenuDescription description;
    description.appName = u"Parvel"_s;
    description.language = [&model] { return model.language(); };
    description.settingsTitle = title(u"Settings…"_s, u"Ayarlar…"_s);
    // Goes through showing because the sheet belongs to the studio, whose window may be closed
    // while the program keeps running.
    description.onOpenSettings = showing([&model] { model.setShowSettingsSheet(true); });
    description.fileMenuItems = file;
    description.customMenus = {VantoCustomMenu(title(u"Clones"_s, u"Klonlar"_s), clones)};
    description.closeWindowKeyEquivalent = u"w"_s;
    description.closeWindowModifiers = command;
    return description;
}

int main(int argc, char **argv)
{
    // Created first: the objects below need a running QApplication, and being declared first it is
    // also destroyed last.
    QApplication application(argc, argv);
    QApplication::setApplicationName(u"Parvel"_s);
    // No display name: Qt would add it to every window title ("… Launcher — Parvel").
    QApplication::setDesktopFileName(u"com.tavenmoor.parvel"_s);
    // Runs before the delegate exists, and so before its constructor builds the view model.
    StudioStart::prepareProcess(ParvelPaths::appSupportRoot());
    auto delegate = std::make_unique<ParvelAppDelegate>();
    // Has to come before the delegate is moved away below. The closures stay valid after that
    // move, because moving a unique_ptr passes on ownership while the delegate keeps its address.
    VantoMainMenuDescription description = menus(*delegate);
    return VantoAppKitLauncher::run(application, std::move(delegate), std::move(description),
                                    application.arguments().mid(1));
}

} // namespace ParvelMain
