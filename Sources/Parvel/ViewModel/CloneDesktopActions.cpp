/*
 * Carries out what the studio asks of the desktop around it: global hot keys, Dock pins, folder
 * and application choosers, reveals in the file manager, and lookups of applications and site
 * icons. Paths from the settings and the choosers go through absolutePath(), so the steps after it
 * work with an absolute path or with nothing. Slow engine and disk work runs on a worker and is
 * awaited by the coroutine, which then updates the model, the report or a toast. The hot key table
 * is the state kept between calls: syncGlobalHotkeys() compares it with the clone list, so it has
 * to be called again after clones or their keys change.
 */
#include "Parvel/ViewModel/CloneDesktopActions.h"

#include "Parvel/ViewModel/CloneStudioViewModel.h"
#include "Parvel/ViewModel/StudioText.h"
#include "ParvelCore/Builder/StudioDesktopEntry.h"
#include "ParvelCore/Model/ParvelPaths.h"
#include "Platform/Desktop/DesktopApplications.h"
#include "Platform/Files/Folders.h"
#include "VantoKit/Foundation/Localization/VantoFolderText.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QPointer>
#include <QSet>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// A bundle folder or a desktop entry file.
bool isApplication(const QString &path)
{
    // Both tests ask the disk, so a path that does not exist is refused. The name alone is not
    // enough either: a folder "Name.APP" passes, a plain file called "Name.app" does not.
    const QFileInfo info(path);
    return (info.isDir() && info.suffix().compare(u"app"_s, Qt::CaseInsensitive) == 0) ||
           (info.isFile() && Platform::DesktopApplications::isEntryPath(path));
}

} // namespace

// Gives nothing for an empty or relative path, so that "clones/out" is never resolved against
// whatever directory the process was started in. The tilde has to be expanded before the test,
// since "~/Clones" does not count as absolute to QDir.
std::optional<QString> CloneDesktopActions::absolutePath(const QString &path)
{
    const QString expanded = Platform::expandTilde(path);
    if (expanded.isEmpty() || !QDir::isAbsolutePath(expanded))
        return std::nullopt;
    return Platform::standardizedPath(expanded);
}

// An empty or relative setting falls back to the built-in root, so callers get a folder in either
// case.
QString CloneDesktopActions::profilesRootFolder() const
{
    return absolutePath(m_model.settings().defaultProfilesDirectoryPath).value_or(ParvelPaths::profilesRoot());
}

QString CloneDesktopActions::outputFolder() const
{
    return absolutePath(m_model.settings().defaultOutputDirectoryPath).value_or(ParvelPaths::defaultShortcutsDirectory());
}

// Brings the registered keys in line with the clone list in three passes: keep what is unchanged,
// release what is left over, register what is new. Say clone A moves from F1 to F2 and clone B
// takes F1: neither matches a held key, so both land in toRegister, A's old F1 is released, and
// only then are F2 and F1 asked for.
void CloneDesktopActions::syncGlobalHotkeys()
{
    VantoGlobalHotkeyManager &manager = *m_services.hotkeyManager;
    QHash<QUuid, HotkeyRegistration> next;
    QList<std::pair<QUuid, VantoHotkeyDescriptor>> toRegister;
    QSet<QUuid> seen;
    for (const CloneInstance &clone : m_model.clones()) {
        // A second record of the same id (a damaged store) gets no key of its own.
        if (!clone.globalHotkey || seen.contains(clone.id))
            continue;
        seen.insert(clone.id);
        const VantoHotkeyDescriptor key = clone.globalHotkey->descriptor();
        const auto held = m_hotkeys.constFind(clone.id);
        // An entry without an id is a key the manager refused, so it does not count as held and
        // goes to toRegister even when the key is the same.
        if (held != m_hotkeys.cend() && held->key == key && held->id) {
            next.insert(clone.id, *held);
            // Taken out after it was copied to next, because erasing ends the iterator. What
            // remains in m_hotkeys after the loop is just what has to be released, so an entry
            // kept here by mistake would lose its key below.
            m_hotkeys.erase(held);
        } else {
            toRegister.append({clone.id, key});
        }
    }
    // Keys of clones gone or changed go first, so that a key moved to another clone is free for it.
    for (const HotkeyRegistration &gone : std::as_const(m_hotkeys))
        if (gone.id)
            manager.unregister(*gone.id);
    // A key refused before is asked for again: whoever held it may have let it go.
    for (const auto &[id, key] : toRegister)
        next.insert(id, {key, manager.registerHotkey(key, [model = QPointer(&m_model), id] {
                             // The callback can fire long after this call, so it holds a guarded
                             // pointer, which turns null once the model is destroyed, and the
                             // clone's id in place of a copy of the record.
                             if (!model)
                                 return;
                             // The record as it is now, so a rename since the registration shows.
                             for (const CloneInstance &current : model->clones()) {
                                 if (current.id == id) {
                                     // Returns right after the launch, so a second record with the
                                     // same id is not started too. When no record has the id any
                                     // more, the key does nothing.
                                     model->launchClone(current);
                                     return;
                                 }
                             }
                         })});
    m_hotkeys = std::move(next);
}

// Names the first clone in list order that already uses this key. The clone being edited is passed
// as `excluding`, or it would conflict with its own key. Only the studio's clones are compared: a
// key held by another application shows up when the manager refuses it.
std::optional<QString> CloneDesktopActions::conflictingHotkeyOwner(const std::optional<CloneHotkeyConfig> &hotkey,
                                                                   const QUuid &excluding) const
{
    if (!hotkey)
        return std::nullopt;
    for (const CloneInstance &clone : m_model.clones())
        if (clone.id != excluding && clone.globalHotkey && clone.globalHotkey->descriptor() == hotkey->descriptor())
            return clone.name;
    return std::nullopt;
}

// The clone is taken by value because the coroutine outlives the call that started it, and the
// record is still read after the wait.
StudioTask CloneDesktopActions::toggleDockPin(CloneInstance clone)
{
    if (const QString reason = m_model.dockUnavailableReason(); !reason.isEmpty()) {
        m_reports.showToast(reason, true);
        co_return;
    }
    // Read once, before the wait, and used to the end, so that the report title, the engine call,
    // the pin set and the summary all speak of the same direction even if the pins change
    // meanwhile.
    const bool wasPinned = m_model.dockPinnedCloneIDs().contains(clone.id);
    const QString name = clone.name;
    const QString bundleName = QFileInfo(clone.shortcutBundlePath).fileName();
    const QUuid report =
        wasPinned ? m_reports.beginActionReport(m_reports.text(u"Remove from Dock: "_s + name, u"Dock'tan Kaldır: "_s + name),
                                                m_reports.text(u"Removing shortcut tile from the Dock…"_s,
                                                               u"Kısayol simgesi Dock'tan kaldırılıyor…"_s))
                  : m_reports.beginActionReport(m_reports.text(u"Add to Dock: "_s + name, u"Dock'a Ekle: "_s + name),
                                                m_reports.text(u"Pinning shortcut app to the Dock…"_s,
                                                               u"Kısayol uygulaması Dock'a sabitleniyor…"_s));
    const SteadyTime start = m_services.clock->steadyNow();
    const QUuid step = m_reports.addRunningStep(
        report, wasPinned ? m_reports.text(u"Updating favorite-apps & refreshing Dock…"_s, u"favorite-apps güncelleniyor ve Dock yenileniyor…"_s)
                          : m_reports.text(u"Adding "_s + bundleName + u" to Dock…"_s, bundleName + u" Dock'a ekleniyor…"_s));
    const auto engine = m_services.engine;
    const auto work = runOnWorker(
        [engine, clone, wasPinned] { return wasPinned ? engine->removeFromDock(clone) : engine->addToDock(clone); },
        m_model.language());
    const EngineResult<bool> result = co_await work;
    if (!result.succeeded()) {
        m_reports.finishWithFailure(report, step, result.error, start);
        co_return;
    }
    // False means that the Dock already was as asked. That still counts as success and only
    // changes the wording: wasPinned with no change reads "was not in the Dock".
    const bool changed = *result.value;
    // The set follows what was asked; the next Dock refresh brings it in line with the Dock.
    CloneIDSet pinned = m_model.dockPinnedCloneIDs();
    // The set was fetched anew after the wait and only this clone's entry is touched, so pins
    // changed in the meantime are kept.
    if (wasPinned)
        pinned.remove(clone.id);
    else
        pinned.insert(clone.id);
    m_looks.setDockPinnedCloneIDs(pinned);
    QString summary;
    if (wasPinned && changed)
        summary = m_reports.text(u"✓ Removed \""_s + name + u"\" from the Dock"_s, u"✓ \""_s + name + u"\" Dock'tan kaldırıldı"_s);
    else if (wasPinned)
        summary = m_reports.text(u"✓ \""_s + name + u"\" was not in the Dock"_s, u"✓ \""_s + name + u"\" zaten Dock'ta değildi"_s);
    else if (changed)
        summary = m_reports.text(u"✓ Added \""_s + name + u"\" to the Dock"_s, u"✓ \""_s + name + u"\" Dock'a eklendi"_s);
    else
        summary = m_reports.text(u"✓ \""_s + name + u"\" is already pinned in the Dock"_s,
                                 u"✓ \""_s + name + u"\" zaten Dock'ta sabit"_s);
    m_reports.completeStep(report, step, CloneStepOutcome::success, wasPinned ? m_reports.text(u"Unpinned"_s, u"Sabitleme kaldırıldı"_s) : m_reports.text(u"Pinned"_s, u"Sabitlendi"_s), start);
    m_reports.finishActionReport(report, CloneStepOutcome::success, summary);
    m_reports.showToast(summary, false);
}

// True only for the first button, Discard. Any other answer, or no prompts to ask with, gives
// false and the typed input stays.
bool CloneDesktopActions::confirmDiscardingWizardInput()
{
    return m_services.prompts &&
           m_services.prompts->alert({Prompts::Alert::Style::warning,
                                      m_reports.text(u"Discard what you typed?"_s, u"Yazdıklarınız silinsin mi?"_s),
                                      m_reports.text(u"Closing the wizard throws away the settings entered in it."_s,
                                                     u"Sihirbazı kapatmak, içine girilen ayarları siler."_s),
                                      {m_reports.text(u"Discard"_s, u"Sil"_s), m_reports.text(u"Keep Editing"_s, u"Düzenlemeye Devam Et"_s)},
                                      true}) == 0;
}

// Nothing comes back when there are no prompts, when the panel is cancelled, or when the answer is
// not a usable absolute path. Callers treat the three alike and stop without a message.
std::optional<QString> CloneDesktopActions::askForLocation(const Prompts::OpenPanel &panel)
{
    if (!m_services.prompts)
        return std::nullopt;
    const std::optional<QString> answer = m_services.prompts->openPanel(panel);
    if (!answer)
        return std::nullopt;
    // The path that is checked is the path that is stored: "~" expanded, "." and ".." resolved.
    return absolutePath(*answer);
}

// `setting` points to the member of ParvelSettings to write, which lets both folder choosers share
// the bookmark, the save and the notification.
void CloneDesktopActions::adoptSettingsFolder(const QString &folder, QString ParvelSettings::*setting)
{
    try {
        m_model.bookmarkStore().saveBookmark(folder);
    } catch (...) {
        // Without a bookmark the folder is still used; only later runs may not reach it.
    }
    m_saves.changeSettings([folder, setting](ParvelSettings &settings) { settings.*setting = folder; });
    m_notifyMenuBarVisibility();
}

void CloneDesktopActions::chooseOutputDirectory()
{
    const std::optional<QString> folder = askForLocation(
        {Prompts::OpenPanel::Choose::folder,
         m_reports.text(u"Choose Default Folder for Generated Clone Shortcuts"_s, u"Klon Kısayolları İçin Varsayılan Klasörü Seçin"_s),
         {},
         m_model.settings().defaultOutputDirectoryPath});
    if (!folder)
        return;
    const QString last = QFileInfo(*folder).fileName();
    adoptSettingsFolder(*folder, &ParvelSettings::defaultOutputDirectoryPath);
    m_reports.showToast(m_reports.text(u"Shortcuts folder updated: "_s + last, u"Kısayol klasörü güncellendi: "_s + last), false);
}

void CloneDesktopActions::chooseDefaultProfilesDirectory()
{
    const QString dataHome = ParvelPaths::protectedAppSupportDisplayPath();
    const std::optional<QString> folder = askForLocation(
        {Prompts::OpenPanel::Choose::folder,
         m_reports.text(u"Choose Default Root Folder for Clone Data Profiles"_s, u"Klon Profil Verileri İçin Varsayılan Kök Klasörü Seçin"_s),
         m_reports.text(u"Choose a folder outside "_s + dataHome + u" (e.g. ~/ParvelData or an external drive) so clone profiles stay apart from other applications' data."_s,
                        u"Klon profilleri diğer uygulamaların verilerinden ayrı dursun diye "_s + dataHome + u" dışında bir klasör seçin (ör. ~/ParvelData veya harici disk)."_s),
         m_model.settings().defaultProfilesDirectoryPath});
    if (!folder)
        return;
    // Tested on the standardized path, so a choice that reaches the protected folder through ".."
    // is caught as well. A refusal leaves the setting as it was.
    if (ParvelPaths::isInsideProtectedAppSupport(*folder)) {
        m_reports.showToast(m_reports.text(u"Avoid "_s + dataHome + u" — applications keep their own data there."_s,
                                           dataHome + u" seçmeyin — uygulamalar kendi verilerini orada tutar."_s),
                            true);
        return;
    }
    const QString last = QFileInfo(*folder).fileName();
    adoptSettingsFolder(*folder, &ParvelSettings::defaultProfilesDirectoryPath);
    // Only new clones go there: nothing moves by itself, and the toast says how to move one.
    m_reports.showToast(m_reports.text(u"New clones keep their data in "_s + last +
                                           u"; existing profiles stay where they are. To move one, use Browse / Move… in its inspector."_s,
                                       u"Yeni klonlar verilerini "_s + last +
                                           u" içinde tutar; mevcut profiller yerinde kalır. Birini taşımak için denetçisindeki Gözat / Taşı… düğmesini kullanın."_s),
                        false);
}

void CloneDesktopActions::presentBrowseAppPanel()
{
    // Opens in the user's home (or where the last choice was made): Linux has no folder of
    // applications a user browses.
    const std::optional<QString> bundle = askForLocation(
        {Prompts::OpenPanel::Choose::applicationBundle,
         m_reports.text(u"Select an Application (.desktop or .app) to Clone"_s, u"Klonlanacak Uygulamayı (.desktop ya da .app) Seçin"_s),
         {},
         {}});
    if (!bundle)
        return;
    if (!isApplication(*bundle)) {
        // The prompts need no null check here: askForLocation() gives a path only when they exist.
        m_services.prompts->alert({Prompts::Alert::Style::warning,
                                   m_reports.text(u"Not an Application"_s, u"Uygulama Değil"_s),
                                   m_reports.text(*bundle + u" is neither an application bundle (a folder named “Name.app”) nor a desktop entry (“name.desktop”). Choose the application itself."_s,
                                                  *bundle + u" ne bir uygulama paketi (“Ad.app” adlı bir klasör) ne de bir masaüstü girdisi (“ad.desktop”). Uygulamanın kendisini seçin."_s),
                                   {m_reports.text(u"OK"_s, u"Tamam"_s)}});
        return;
    }
    m_model.openCreateWizard(CloneKind::appInstance, *bundle);
}

void CloneDesktopActions::revealOutputFolder()
{
    const std::optional<QString> folder = absolutePath(m_model.settings().defaultOutputDirectoryPath);
    if (!folder)
        return;
    // Made first, since the folder may not exist yet. A failure is not checked here; it surfaces
    // when the file manager cannot open the folder.
    QDir().mkpath(*folder);
    revealInFileManager(*folder);
}

void CloneDesktopActions::revealInFileManager(const QString &path)
{
    if (m_services.revealInFileManager(path))
        return;
    m_reports.showToast(vantoFolderNotOpenedText(path, m_model.language()), true);
}

// Looks for the shortcut on a worker, so that a slow disk does not hold up the window. A check
// that failed counts as a missing shortcut and leads to a rebuild.
StudioTask CloneDesktopActions::revealOrRebuildShortcut(CloneInstance clone)
{
    const QString path = clone.shortcutBundlePath;
    const auto look = runOnWorker([path] { return QFileInfo::exists(path); }, m_model.language());
    const EngineResult<bool> exists = co_await look;
    if (exists.value.value_or(false))
        revealInFileManager(path);
    else
        co_await m_model.rebuildClone(std::move(clone));
}

StudioTask CloneDesktopActions::showDataFolder(CloneInstance clone)
{
    const QString path = clone.profileDirectoryPath;
    // A relative path would be created under the process's working directory, so it is left alone
    // without a message.
    if (path.isEmpty() || QDir::isRelativePath(path))
        co_return;
    // A folder that cannot be made is still asked for: the file manager's answer names it.
    const auto made = runOnWorker([path] { QDir().mkpath(path); }, m_model.language());
    co_await made;
    revealInFileManager(QDir::cleanPath(path));
}

StudioTaskOf<std::optional<InstalledApp>> CloneDesktopActions::inspectApplication(QString appPath)
{
    const auto engine = m_services.engine;
    const auto work = runOnWorker([engine, appPath] { return engine->inspectApp(appPath); }, m_model.language());
    const EngineResult<std::optional<InstalledApp>> result = co_await work;
    // The engine's result wraps an optional of its own, so the dereference removes only the outer
    // layer. A failed inspection and a path with no application in it look the same to the caller.
    co_return result.succeeded() ? *result.value : std::nullopt;
}

StudioTaskOf<std::optional<QString>> CloneDesktopActions::fetchSiteIcon(QString webAddress)
{
    const auto engine = m_services.engine;
    const auto work = runOnWorker(
        [engine, webAddress, folder = m_model.store().thumbnailsDirectory()] { return engine->fetchSiteIcon(webAddress, folder); },
        m_model.language());
    const EngineResult<std::optional<QString>> result = co_await work;
    co_return result.succeeded() ? *result.value : std::nullopt;
}

bool CloneDesktopActions::installDesktopEntry(const QString &executable)
{
    return StudioDesktopEntry::install(executable);
}
