#include "ParvelCore/Builder/CloneBundleBuilder.h"

#include "ParvelCore/Model/EnvVarEntry.h"
#include "ParvelCore/Model/LauncherModuleFiles.h"
#include "ParvelCore/Model/ParvelError.h"
#include "ParvelCore/Model/ParvelPaths.h"
#include "ParvelCore/Runtime/SafeErase.h"
#include "Platform/Files/FileTree.h"
#include "Platform/Files/Files.h"
#include "VantoKit/Foundation/Localization/VantoText.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace CloneBundleBuilder {
namespace {

// The modules the launcher loads at run time lie beside it in Contents/MacOS.
QStringList missingLauncherModules(const QString &shortcutPath)
{
    QStringList missing;
    for (const char *module : LauncherModuleFiles::all) {
        const QString name = QLatin1String(module);
        const std::optional<Platform::FileStatus> status =
            Platform::fileStatus(shortcutPath + u"/Contents/MacOS/"_s + name);
        if (!status || status->kind != Platform::EntryKind::regularFile)
            missing.append(name);
    }
    return missing;
}

// Why the clone's profile folder is not one Parvel may move, clean or erase; nothing when it is
// (or when nothing is there yet).
std::optional<ParvelError> ownProfileProblem(const CloneInstance &clone)
{
    try {
        CloneProcessCoordinator::requireOwnProfile(clone.profileDirectoryPath, clone.id);
    } catch (const ParvelError &error) {
        return error;
    }
    return std::nullopt;
}

} // namespace

QList<CloneHealthIssue> auditClones(const QList<CloneInstance> &clones, VantoLanguage language)
{
    const QString dataHome = ParvelPaths::protectedAppSupportDisplayPath();
    const QStringList protectedFolders = ParvelPaths::protectedAppSupportFolders();
    // The clones' shortcuts share a folder or two, and so do their profiles: each is listed once.
    QStringList paths;
    paths.reserve(clones.size() * 2);
    for (const CloneInstance &clone : clones)
        paths << clone.shortcutBundlePath << clone.profileDirectoryPath;
    const Platform::FileTree::Presence presence(paths);
    QList<CloneHealthIssue> issues;
    // About two for every clone of a store that has not been launched yet.
    issues.reserve(clones.size() * 2);
    // Many clones share a source application: it is looked for once.
    QHash<QString, bool> sourceExists;
    for (const CloneInstance &clone : clones) {
        const auto add = [&](CloneStepOutcome severity, const QString &en, const QString &tr) {
            issues.append(CloneHealthIssue(clone.id, clone.name, severity, vantoText(en, tr, language)));
        };
        if (clone.kind == CloneKind::appInstance) {
            auto source = sourceExists.constFind(clone.sourceAppPath);
            if (source == sourceExists.cend())
                source = sourceExists.insert(clone.sourceAppPath, Platform::existsAt(clone.sourceAppPath));
            if (!*source)
                add(CloneStepOutcome::failure, u"Source app no longer exists at "_s + clone.sourceAppPath + u'.',
                    u"Kaynak uygulama artık şu konumda bulunmuyor: "_s + clone.sourceAppPath + u'.');
        }
        // Moving is advised only for the folder Parvel made for the clone, which is all a move
        // takes; any other folder is named for what it is.
        const bool inside = ParvelPaths::isInsideAny(clone.profileDirectoryPath, protectedFolders);
        const std::optional<ParvelError> notOwn = inside ? ownProfileProblem(clone) : std::nullopt;
        if (notOwn)
            issues.append(CloneHealthIssue(clone.id, clone.name, CloneStepOutcome::warning, notOwn->localizedDescription(language)));
        else if (inside)
            add(CloneStepOutcome::warning,
                u"Profile folder is inside "_s + dataHome +
                    u", where applications keep their own data. Move it to ~/ParvelData or a custom folder."_s,
                u"Profil klasörü, uygulamaların kendi verilerini tuttuğu "_s + dataHome +
                    u" içinde. ~/ParvelData veya özel bir klasöre taşıyın."_s);
        if (!presence.existsAt(clone.shortcutBundlePath))
            add(CloneStepOutcome::warning, u"Shortcut app bundle is missing; run Rebuild Shortcut to restore it."_s,
                u"Kısayol uygulaması silinmiş; geri yüklemek için 'Kısayolu Yeniden Oluştur' çalıştırın."_s);
        else
            for (const QString &module : missingLauncherModules(clone.shortcutBundlePath))
                add(CloneStepOutcome::warning,
                    u"The launcher's module "_s + module + u" is missing from the shortcut; run Rebuild Shortcut to restore it."_s,
                    u"Başlatıcının "_s + module + u" modülü kısayolda yok; geri yüklemek için 'Kısayolu Yeniden Oluştur' çalıştırın."_s);
        if (!presence.existsAt(clone.profileDirectoryPath))
            add(CloneStepOutcome::warning,
                u"Isolated profile folder not yet initialized (will be created on next launch)."_s,
                u"İzole profil klasörü henüz oluşturulmamış (ilk açılışta otomatik oluşacaktır)."_s);
        // Kept in the record, as the user stored it; every launch leaves them out.
        if (const QStringList refused = invalidVariableNames(clone.environmentVariables); !refused.isEmpty())
            issues.append(CloneHealthIssue(clone.id, clone.name, CloneStepOutcome::warning,
                                           refusedVariablesText(refused, language)));
    }
    return issues;
}

} // namespace CloneBundleBuilder
