#include "ParvelCore/Model/ParvelPaths.h"

#include "Platform/Desktop/DesktopApplications.h"
#include "Platform/Files/Folders.h"
#include "Platform/Processes/Processes.h"
#include "Platform/Text/Characters.h"

#include <QCryptographicHash>
#include <QList>

#include <algorithm>
#include <QTextBoundaryFinder>

using namespace Qt::StringLiterals;

namespace ParvelPaths {
namespace {

QString inFolder(const QString &root, const QString &name)
{
    return root.endsWith(u'/') ? root + name : root + u'/' + name;
}

QString lowerUuid(const QUuid &uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toLower();
}

// The first `count` user-perceived characters.
QString leftCharacters(const QString &text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (int i = 0; i < count; ++i) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            return text;
        end = next;
    }
    return text.left(end);
}

// A name must leave room, within the file system's 255 bytes, for what is put after it:
// " (12345).app", "-1a2b3c4d", ".parvel.zip", the ".XXXXXX" of a file being written.
constexpr qsizetype nameByteLimit = 255 - 32;

// The first user-perceived characters that fit in `bytes` bytes of UTF-8.
QString leftBytes(const QString &text, qsizetype bytes)
{
    if (text.toUtf8().size() <= bytes)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (qsizetype next = finder.toNextBoundary(); next > 0; next = finder.toNextBoundary()) {
        if (QStringView(text).left(next).toUtf8().size() > bytes)
            break;
        end = next;
    }
    return text.left(end);
}

bool isOnlyDots(const QString &text)
{
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c == u'.'; });
}

// Steps of sanitizeFileName before the fallback: empty when nothing usable is left.
QString sanitized(const QString &name)
{
    // Direction controls would make the name read in another order than its characters, and
    // C1 controls show as nothing: both are left out.
    QString text;
    for (const char32_t c : name.toUcs4())
        if (!Platform::isDirectionControl(c) && !Platform::isC1Control(c))
            text += QString::fromUcs4(&c, 1);
    text = text.trimmed();
    // Control characters and line separators join the unsafe ones: a line break in a file
    // name breaks every line-based listing of it (desktop entries, scripts, logs).
    for (QChar &c : text)
        if (QStringView(u"/:\\?%*|\"<>").contains(c) || c.category() == QChar::Other_Control ||
            c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u'-';
    text.replace(u"  "_s, u" "_s);
    // A cut that ends on a space would leave it before ".app" ("Name .app").
    text = leftBytes(leftCharacters(text, 80), nameByteLimit).trimmed();
    // "." and ".." name the folder itself and its parent, never a file of their own.
    return isOnlyDots(text) ? QString() : text;
}

// Case folding and removal of diacritical marks: decompose, drop the non-spacing marks.
QString folded(const QString &text)
{
    QString result;
    for (const char32_t codePoint : text.normalized(QString::NormalizationForm_D).toUcs4())
        if (QChar::category(codePoint) != QChar::Mark_NonSpacing)
            result += QString::fromUcs4(&codePoint, 1);
    return result.toCaseFolded().toLower();
}

} // namespace

QString appSupportRoot()
{
    return Platform::applicationSupportDirectory() + u"/Parvel"_s;
}

QString clonesManifestPath() { return appSupportRoot() + u"/clones.json"_s; }
QString groupsManifestPath() { return appSupportRoot() + u"/groups.json"_s; }
QString settingsPath() { return appSupportRoot() + u"/settings.json"_s; }
QString thumbnailsRoot() { return appSupportRoot() + u"/Thumbnails"_s; }
QString desktopEntryBundle(const QString &entryPath)
{
    const QString path = Platform::standardizedPath(entryPath);
    QString id = Platform::DesktopApplications::entryID(path);
    id.chop(int(qstrlen(".desktop")));
    const QByteArray hash = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex().left(8);
    return desktopEntryBundlesFolder() + u'/' + sanitizeFileName(id) + u'-' + QString::fromLatin1(hash) + u".app"_s;
}

QString desktopEntryBundlesFolder() { return appSupportRoot() + u"/Desktop Applications"_s; }
QString entryProgramsFolder() { return appSupportRoot() + u"/entry-programs"_s; }

QString sourceApplicationBundle(const QString &sourceAppPath)
{
    return Platform::DesktopApplications::isEntryPath(sourceAppPath) ? desktopEntryBundle(sourceAppPath) : sourceAppPath;
}

QString legacyAppSupportProfilesRoot() { return appSupportRoot() + u"/Profiles"_s; }
QString profilesRoot() { return Platform::homeDirectory() + u"/ParvelData"_s; }
QString defaultShortcutsDirectory() { return Platform::homeDirectory() + u"/Applications/Parvel Apps"_s; }

QString runtimeRoot()
{
    return u"/tmp/parvel-runtime-"_s + QString::number(Platform::currentUserID());
}

QString sanitizeFileName(const QString &name)
{
    const QString result = sanitized(name);
    return result.isEmpty() ? u"Cloned App"_s : result;
}

QString slugify(const QString &text)
{
    QString slug;
    bool lastWasHyphen = false;
    for (const char32_t codePoint : folded(text).toUcs4()) {
        if (Platform::isLetterMarkOrDigit(codePoint)) {
            slug += QString::fromUcs4(&codePoint, 1);
            lastWasHyphen = false;
        } else if (!lastWasHyphen && !slug.isEmpty()) {
            slug += u'-';
            lastWasHyphen = true;
        }
    }
    while (slug.endsWith(u'-'))
        slug.chop(1);
    slug = leftCharacters(slug, 40);
    return slug.isEmpty() ? u"clone"_s : slug;
}

QString profileDirectory(const QUuid &cloneID, const std::optional<QString> &name, const QString &root)
{
    const QString id = lowerUuid(cloneID);
    const QString base = name ? sanitized(*name) : QString();
    return inFolder(root, base.isEmpty() ? id : base + u'-' + id.left(8));
}

QString previewIconFile(const QUuid &cloneID, const QString &root)
{
    return inFolder(root, lowerUuid(cloneID) + u".png"_s);
}

QString runtimeFile(const QUuid &cloneID, const QString &root)
{
    return inFolder(root, lowerUuid(cloneID) + u".json"_s);
}

QString launchLogFile(const QUuid &cloneID, const QString &root)
{
    return inFolder(root, lowerUuid(cloneID) + u".log"_s);
}

QString launchFailureFile(const QUuid &cloneID, const QString &root)
{
    return inFolder(root, lowerUuid(cloneID) + u".failed"_s);
}

QString sessionBusFolder(const QUuid &cloneID, const QString &root)
{
    return inFolder(root, lowerUuid(cloneID) + u".bus"_s);
}

QStringList protectedAppSupportFolders()
{
    return {Platform::standardizedPath(Platform::applicationSupportDirectory()) + u'/'};
}

bool isInsideAny(const QString &path, const QStringList &folders)
{
    const QString standardized = Platform::standardizedPath(Platform::expandTilde(path));
    return std::any_of(folders.cbegin(), folders.cend(), [&](const QString &folder) { return standardized.startsWith(folder); });
}

bool isInsideProtectedAppSupport(const QString &path)
{
    return isInsideAny(path, protectedAppSupportFolders());
}

QString protectedAppSupportDisplayPath()
{
    const QString data = Platform::standardizedPath(Platform::applicationSupportDirectory());
    const QString home = Platform::standardizedPath(Platform::homeDirectory());
    const QString shown = data.startsWith(home + u'/') ? u'~' + data.mid(home.size()) : data;
    return shown.endsWith(u'/') ? shown : shown + u'/';
}

} // namespace ParvelPaths
