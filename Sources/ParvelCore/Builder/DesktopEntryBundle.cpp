#include "ParvelCore/Builder/DesktopEntryBundle.h"

#include "ParvelCore/Builder/CloneBundleBuilder.h"
#include "ParvelCore/Model/ParvelError.h"
#include "ParvelCore/Model/ParvelPaths.h"
#include "ParvelCore/Model/WorkInProgress.h"
#include "Platform/Desktop/DesktopApplications.h"
#include "Platform/Files/FileError.h"
#include "Platform/Files/FileTree.h"
#include "Platform/Files/Files.h"
#include "Platform/Formats/PropertyList.h"
#include "Platform/System/DebianPackages.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace DesktopEntryBundle {
namespace {

const QString stampFileName = u"desktop-entry-stamp"_s;
constexpr qint64 maximumEntryBytes = 1 << 20;

// What the bundle was made from: the entry's bytes, its program and the program's state.
QByteArray stampOf(const QString &entryPath, const QString &program)
{
    const QByteArray entry = Platform::readSmallRegularFile(entryPath, maximumEntryBytes).value_or(QByteArray());
    const QFileInfo real(Platform::DesktopApplications::realProgram(program));
    return QCryptographicHash::hash(entry, QCryptographicHash::Sha256).toHex() + '\n' + entryPath.toUtf8() + '\n' +
           real.filePath().toUtf8() + '\n' + QByteArray::number(real.lastModified().toSecsSinceEpoch()) + '\n';
}

QString locateExecHelper(const std::optional<QString> &launcherBinaryOverride)
{
    const std::optional<QString> launcher = CloneBundleBuilder::locateLauncherBinary(launcherBinaryOverride);
    const QString helper =
        launcher ? QFileInfo(*launcher).absolutePath() + u'/' + QLatin1String(execHelperFileName) : QString();
    if (helper.isEmpty() || !QFileInfo(helper).isExecutable())
        throw ParvelError::launcherHelperMissing();
    return helper;
}

void build(const QString &folder, const Platform::DesktopApplications::Application &entry, const QString &helper,
           const QByteArray &stamp)
{
    const QString contents = folder + u"/Contents"_s;
    const QString resources = contents + u"/Resources"_s;
    const QString executable = QFileInfo(entry.program).fileName();
    Platform::createFolders(contents + u"/MacOS"_s);
    Platform::createFolders(resources);
    Platform::copyFile(helper, contents + u"/MacOS/"_s + executable);
    Platform::setPermissions(contents + u"/MacOS/"_s + executable, 0755);

    qsizetype insertAt = 0;
    QStringList words = expandExec(entry.exec, entry.icon, entry.name, entry.path, &insertAt);
    // The program as the desktop found it (on PATH), the rest as the entry gives it.
    words[0] = entry.program;
    QByteArray exec = QByteArray::number(insertAt);
    for (const QString &word : std::as_const(words))
        exec += '\0' + word.toUtf8();
    Platform::writeFileAtomically(resources + u'/' + QLatin1String(execFileName), exec);

    QVariantMap info{
        {u"CFBundleIdentifier"_s, entry.id},
        {u"CFBundleName"_s, entry.name},
        {u"CFBundleDisplayName"_s, entry.name},
        {u"CFBundleExecutable"_s, executable},
        {u"CFBundlePackageType"_s, u"APPL"_s},
        {u"CFBundleInfoDictionaryVersion"_s, u"6.0"_s},
        {u"ParvelDesktopEntry"_s, entry.path},
    };
    if (const std::optional<QString> version = Platform::DebianPackages().versionOfOwner(entry.path))
        info.insert(u"CFBundleShortVersionString"_s, *version);
    if (const std::optional<QString> icon = Platform::DesktopApplications::iconFile(entry.icon)) {
        const QString name = u"AppIcon."_s + QFileInfo(*icon).suffix();
        Platform::copyFile(*icon, resources + u'/' + name);
        info.insert(u"CFBundleIconFile"_s, name);
    }
    Platform::PropertyList::writeFile(contents + u"/Info.plist"_s, info);
    Platform::writeFileAtomically(resources + u'/' + stampFileName, stamp);
}

} // namespace

QStringList expandExec(const QStringList &words, const QString &icon, const QString &name, const QString &entryPath,
                       qsizetype *insertAt)
{
    QStringList expanded;
    *insertAt = -1;
    for (const QString &word : words) {
        if (word == u"%i"_s) {
            if (!icon.isEmpty())
                expanded << u"--icon"_s << icon;
            continue;
        }
        QString out;
        bool fileCode = false;
        bool onlyCodes = true;
        for (qsizetype i = 0; i < word.size(); ++i) {
            if (word.at(i) != u'%' || i + 1 == word.size()) {
                out += word.at(i);
                onlyCodes = false;
                continue;
            }
            const QChar code = word.at(++i);
            onlyCodes = onlyCodes && code != u'%';
            switch (code.unicode()) {
            case u'%': out += u'%'; break;
            case u'c': out += name; break;
            case u'k': out += entryPath; break;
            case u'i': out += icon; break;
            case u'f': case u'F': case u'u': case u'U': fileCode = true; break;
            default: break; // deprecated: dropped
            }
        }
        // A word that only held the file or URL code makes room for the documents; one that
        // held more (--file=%f) goes with it, as nothing names a document in a clone's start.
        if (fileCode) {
            *insertAt = expanded.size();
            continue;
        }
        // A word of deprecated codes alone is no argument at all.
        if (!(onlyCodes && out.isEmpty()))
            expanded.append(out);
    }
    if (*insertAt < 0)
        *insertAt = expanded.size();
    return expanded;
}

QString refresh(const QString &entryPath, const std::optional<QString> &launcherBinaryOverride)
{
    const std::optional<QString> file = Platform::DesktopApplications::locate(entryPath);
    const auto entry = file ? Platform::DesktopApplications::read(*file) : std::nullopt;
    if (!entry || entry->restriction != Platform::DesktopApplications::Restriction::none)
        throw ParvelError::notAnApplicationBundle(entryPath);
    const QString bundle = ParvelPaths::desktopEntryBundle(entry->path);
    const QByteArray stamp = stampOf(entry->path, entry->program);
    const QString executable = bundle + u"/Contents/MacOS/"_s + QFileInfo(entry->program).fileName();
    if (Platform::readSmallRegularFile(bundle + u"/Contents/Resources/"_s + stampFileName, maximumEntryBytes) == stamp &&
        QFileInfo(executable).isExecutable())
        return bundle;

    // Made aside and swapped into place, so a launcher never starts a half-made bundle.
    const QString helper = locateExecHelper(launcherBinaryOverride);
    const QString parent = QFileInfo(bundle).absolutePath();
    // The store's folder, when this makes it, is its owner's alone.
    Platform::createFolders(ParvelPaths::appSupportRoot(), Platform::Access::ownerOnly);
    Platform::createFolders(parent);
    // Claimed and removed however this ends, so a run killed while building leaves nothing the
    // next one misses.
    const WorkInProgress::ClaimedPath staging(parent + u"/.staging-"_s +
                                              QUuid::createUuid().toString(QUuid::WithoutBraces));
    build(staging.path(), *entry, helper, stamp);
    // Swapped with the bundle there in one step, so the clones that run it never find it
    // missing; what it replaced goes with the staging folder.
    Platform::swapIntoPlace(staging.path(), bundle);
    return bundle;
}

void removeUnused(const QList<CloneInstance> &clones)
{
    QSet<QString> used;
    for (const CloneInstance &clone : clones)
        if (Platform::DesktopApplications::isEntryPath(clone.sourceAppPath))
            used.insert(ParvelPaths::desktopEntryBundle(clone.sourceAppPath));
    const QDir dir(ParvelPaths::desktopEntryBundlesFolder());
    for (const QString &name : dir.entryList({u"*.app"_s}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString bundle = dir.filePath(name);
        if (used.contains(bundle) || WorkInProgress::isClaimedByLiveRun(bundle))
            continue;
        try {
            Platform::FileTree::remove(bundle);
        } catch (const Platform::FileError &) {
            // Tried again by the next removal.
        }
    }
}

} // namespace DesktopEntryBundle
