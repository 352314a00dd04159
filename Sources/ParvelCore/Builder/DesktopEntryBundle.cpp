#include "ParvelCore/Builder/DesktopEntryBundle.h"

#include "ParvelCore/Builder/CloneBundleBuilder.h"
#include "ParvelCore/Model/ParvelError.h"
#include "ParvelCore/Model/ParvelPaths.h"
#include "ParvelCore/Model/WorkInProgress.h"
#include "ParvelCore/Runtime/LaunchPlan.h"
#include "Platform/Desktop/ApplicationRegistry.h"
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

// An entry's texts (a Name may hold any character but NUL) as the Info.plist carries them:
// control characters, which an XML property list cannot hold, as their visible symbols.
QString plistText(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c.category() != QChar::Other_Control)
            continue;
        c = c.unicode() < 0x20 ? QChar(0x2400 + c.unicode()) : c.unicode() == 0x7f ? QChar(0x2421) : QChar(0xfffd);
    }
    return out;
}

// What the bundle was made from: the form of its exec file, the entry's bytes, its program and
// the program's state, and the terminal it runs in.
QByteArray stampOf(const Platform::DesktopApplications::Application &entry)
{
    const QByteArray bytes = Platform::readSmallRegularFile(entry.path, maximumEntryBytes).value_or(QByteArray());
    const QFileInfo real(Platform::DesktopApplications::realProgram(entry.program));
    return "exec 4\n" + QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex() + '\n' +
           entry.path.toUtf8() + '\n' + real.filePath().toUtf8() + '\n' +
           QByteArray::number(real.lastModified().toSecsSinceEpoch()) + '\n' + entry.terminal.join(u' ').toUtf8() + '\n';
}

// A text inside an exec word, where "%" starts a field code.
QString escapedPercent(const QString &text)
{
    return QString(text).replace(u"%"_s, u"%%"_s);
}

QString restrictionReason(const Platform::DesktopApplications::Application &entry)
{
    using Platform::DesktopApplications::Restriction;
    switch (entry.restriction) {
    case Restriction::flatpak: return u"a Flatpak app keeps a home folder of its own"_s;
    case Restriction::snap: return u"a Snap app keeps a home folder of its own"_s;
    case Restriction::programMissing: return u"its program is missing: "_s + entry.exec.value(0);
    case Restriction::hidden: return u"the menu hides it (Hidden=true)"_s;
    case Restriction::unsupportedExec: return u"its Exec line cannot be run apart: "_s + entry.execProblem;
    case Restriction::noTerminal: return u"it runs in a terminal, and no terminal is installed"_s;
    case Restriction::tryExecMissing: return u"the program its TryExec names is missing: "_s + entry.tryExec;
    case Restriction::none: break;
    }
    return {};
}

// The entry's MimeType list as a bundle's document and URL types, which "Open With" of a clone
// carries; types that are no content type are left out.
void addOpenWithTypes(QVariantMap &info, const QStringList &mimeTypes)
{
    const QString schemePrefix = u"x-scheme-handler/"_s;
    QVariantList documents;
    QVariantList schemes;
    for (const QString &type : mimeTypes) {
        if (!Platform::ApplicationRegistry::isContentType(type))
            continue;
        if (type.startsWith(schemePrefix, Qt::CaseInsensitive))
            schemes.append(type.mid(schemePrefix.size()));
        else
            documents.append(type);
    }
    if (!documents.isEmpty())
        info.insert(u"CFBundleDocumentTypes"_s,
                    QVariantList{QVariantMap{{u"CFBundleTypeName"_s, plistText(info.value(u"CFBundleName"_s).toString())},
                                             {u"CFBundleTypeMIMETypes"_s, documents}}});
    if (!schemes.isEmpty())
        info.insert(u"CFBundleURLTypes"_s, QVariantList{QVariantMap{{u"CFBundleURLSchemes"_s, schemes}}});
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

    ExpandedExec expanded = expandExec(entry.exec, entry.icon, entry.name, entry.path);
    if (expanded.words.isEmpty())
        throw ParvelError::desktopEntryWithoutProgram(entry.path);
    // The program as the desktop found it (on PATH), the rest as the entry gives it; a
    // terminal program runs inside the terminal.
    expanded.words[0] = escapedPercent(entry.program);
    QStringList words;
    for (const QString &word : entry.terminal)
        words.append(escapedPercent(word));
    words += expanded.words;
    QByteArray exec = QByteArray::number(entry.terminal.size() + expanded.insertAt) + '\0' +
                      QByteArray::number(entry.environment.size());
    for (const QString &field : entry.environment + words)
        exec += '\0' + field.toUtf8();
    Platform::writeFileAtomically(resources + u'/' + QLatin1String(execFileName), exec);

    QVariantMap info{
        {u"CFBundleIdentifier"_s, plistText(entry.id)},
        {u"CFBundleName"_s, plistText(entry.name)},
        {u"CFBundleDisplayName"_s, plistText(entry.name)},
        {u"CFBundleExecutable"_s, plistText(executable)},
        {u"CFBundlePackageType"_s, u"APPL"_s},
        {u"CFBundleInfoDictionaryVersion"_s, u"6.0"_s},
        {QLatin1String(CloneProcessCoordinator::desktopEntryInfoKey), plistText(entry.path)},
        {QLatin1String(CloneProcessCoordinator::documentsApartInfoKey), true},
    };
    if (!entry.workingDirectory.isEmpty())
        info.insert(QLatin1String(CloneProcessCoordinator::workingFolderInfoKey), entry.workingDirectory);
    addOpenWithTypes(info, entry.mimeTypes);
    if (const QStringList categories = Platform::ApplicationRegistry::desktopCategories(entry.categories); !categories.isEmpty())
        info.insert(QLatin1String(Platform::ApplicationRegistry::categoriesInfoKey), categories);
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

ExpandedExec expandExec(const QStringList &words, const QString &icon, const QString &name, const QString &entryPath)
{
    ExpandedExec expanded;
    expanded.insertAt = -1;
    for (const QString &word : words) {
        QString out;
        bool takesDocuments = false;
        for (qsizetype i = 0; i < word.size(); ++i) {
            if (word.at(i) != u'%' || i + 1 == word.size()) {
                out += word.at(i);
                continue;
            }
            const QChar code = word.at(++i);
            switch (code.unicode()) {
            case u'c': out += escapedPercent(name); break;
            case u'k': out += escapedPercent(entryPath); break;
            case u'i':
                // GLib writes "--icon 'name'" into the line: the word ends after "--icon".
                if (!icon.isEmpty()) {
                    expanded.words.append(out + u"--icon"_s);
                    out = escapedPercent(icon);
                }
                break;
            default:
                takesDocuments = takesDocuments || code != u'%';
                out += u'%';
                out += code;
            }
        }
        if (takesDocuments && expanded.insertAt < 0)
            expanded.insertAt = expanded.words.size();
        // Only an %i without an icon leaves nothing; "" is a word of its own.
        if (!out.isEmpty() || word.isEmpty())
            expanded.words.append(out);
    }
    if (expanded.insertAt < 0)
        expanded.insertAt = expanded.words.size();
    return expanded;
}

QStringList plainWords(const QStringList &words)
{
    QStringList plain;
    for (const QString &word : words) {
        QString out;
        bool onlyCodes = !word.isEmpty();
        for (qsizetype i = 0; i < word.size(); ++i) {
            const bool code = word.at(i) == u'%' && i + 1 < word.size();
            if (code && word.at(i + 1) != u'%') {
                ++i;
                continue;
            }
            out += word.at(i);
            onlyCodes = false;
            i += code ? 1 : 0;
        }
        if (!onlyCodes)
            plain.append(out);
    }
    return plain;
}

Platform::DesktopApplications::Application readUsable(const QString &entryPath)
{
    const std::optional<QString> file = Platform::DesktopApplications::locate(entryPath);
    if (!file)
        throw ParvelError::desktopEntryNotFound(entryPath);
    QString error;
    std::optional<Platform::DesktopApplications::Application> entry = Platform::DesktopApplications::read(*file, &error);
    if (!entry)
        throw ParvelError::desktopEntryUnreadable(*file, error);
    // An entry without a program is told as that, whatever else keeps it from running.
    if (entry->exec.isEmpty() || entry->exec.first().isEmpty())
        throw ParvelError::desktopEntryWithoutProgram(entry->path);
    if (entry->restriction != Platform::DesktopApplications::Restriction::none)
        throw ParvelError::desktopEntryUnusable(entry->path, restrictionReason(*entry));
    return std::move(*entry);
}

QString refresh(const QString &entryPath, const std::optional<QString> &launcherBinaryOverride)
{
    const Platform::DesktopApplications::Application entry = readUsable(entryPath);
    const QString bundle = ParvelPaths::desktopEntryBundle(entry.path);
    const QByteArray stamp = stampOf(entry);
    const QString executable = bundle + u"/Contents/MacOS/"_s + QFileInfo(entry.program).fileName();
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
    build(staging.path(), entry, helper, stamp);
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
