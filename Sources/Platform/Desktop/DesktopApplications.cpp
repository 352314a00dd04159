/*
 * Finds the desktop entries of the system, reads them into Application records and resolves the
 * programs and icons they name. Each entry file is parsed first, then its fields are filled in,
 * and last a restriction is derived from the filled record, so an application that cannot be
 * started is still reported together with the reason. Listing the installed applications also
 * applies the menu's visibility rules, which reading a single entry does not. Folder order is
 * precedence throughout: the user's folders come before the shared data folders, and the first
 * match wins. Nothing is cached, so environment variables and disk are consulted anew on each
 * call.
 */
#include "Platform/Desktop/DesktopApplications.h"

#include "Platform/Files/FileError.h"
#include "Platform/Files/Files.h"
#include "Platform/Files/Folders.h"
#include "Platform/Formats/DesktopEntry.h"
#include "Platform/System/WarnOnce.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

using namespace Qt::StringLiterals;

namespace Platform::DesktopApplications {
namespace {

// Entries are a few kilobytes; anything far larger is not one.
constexpr qint64 maximumEntryBytes = 1 << 20;
// Application icons are a few hundred kilobytes; a far larger file is no icon.
constexpr qint64 maximumIconBytes = 4 << 20;
// Wrapper scripts are small; a large file in their place is a program, not a script.
constexpr qint64 maximumScriptBytes = 256 * 1024;
const QString entrySuffix = u".desktop"_s;

// The user's languages for localized keys: LANGUAGE's list, then the messages locale.
QStringList userLocales()
{
    QStringList locales;
    for (const QString &language : qEnvironmentVariable("LANGUAGE").split(u':', Qt::SkipEmptyParts))
        locales += DesktopEntryFile::localeVariants(language);
    // The first variable that is set and not empty decides alone, in the order POSIX gives them:
    // with LC_ALL set, LANG is not looked at.
    for (const char *variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty()) {
            locales += DesktopEntryFile::localeVariants(value);
            break;
        }
    }
    // Keeps the first occurrence of each locale, so the order of preference survives.
    locales.removeDuplicates();
    return locales;
}

QStringList currentDesktops()
{
    // "ubuntu:GNOME" gives two names, and either may match an entry. When the variable is unset
    // the list is empty, which hides each entry that has an OnlyShowIn list.
    return qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts);
}

bool intersects(const QStringList &a, const QStringList &b)
{
    return std::any_of(a.begin(), a.end(), [&b](const QString &item) { return b.contains(item); });
}

bool isExecutableFile(const QString &path)
{
    // Folders usually carry the execute bit as well, so the test for a file is needed.
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

// "env A=1 B=2 program …" runs program with A and B set: the assignments go to
// `environment`, the words from the program on stay. env's options change more than the
// variables (-i empties the environment, -C moves elsewhere), so they are refused.
QStringList takeLeadingEnv(QStringList words, QStringList *environment, QString *problem)
{
    // For "env A=1 B=2 prog C=3" the environment receives A=1 and B=2, and the words returned are
    // prog and C=3. On a problem the words come back whole, env included, and assignments read
    // before it stay in the environment; the caller has to check the problem before it uses
    // either.
    if (words.isEmpty() || QFileInfo(words.first()).fileName() != u"env"_s)
        return words;
    static const QRegularExpression assignment(u"^[A-Za-z_][A-Za-z0-9_]*="_s);
    qsizetype index = 1;
    for (; index < words.size(); ++index) {
        const QString &word = words.at(index);
        if (word.startsWith(u'-')) {
            *problem = u"env with the option "_s + word;
            return words;
        }
        // The first word without "=" is the program; what follows it is left alone, even if it
        // looks like an assignment.
        if (!word.contains(u'='))
            break;
        if (!assignment.match(word).hasMatch()) {
            *problem = u"env with the assignment "_s + word;
            return words;
        }
        environment->append(word);
    }
    if (index == words.size()) {
        *problem = u"env without a program"_s;
        return words;
    }
    return words.mid(index);
}

Restriction restrictionOf(const QString &path, const DesktopEntryFile &file, const Application &app)
{
    // The first reason that applies is the one reported, so a Flatpak or Snap entry is named as
    // such even when its program is missing. The word tested comes after any env prefix, so "env
    // A=1 /snap/bin/foo" still counts as a snap. All other fields must be filled in before this
    // runs.
    const QString programWord = app.exec.value(0);
    if (file.boolean(u"Hidden"_s))
        return Restriction::hidden;
    if (file.contains(u"X-Flatpak"_s) || QFileInfo(programWord).fileName() == u"flatpak"_s)
        return Restriction::flatpak;
    if (file.contains(u"X-SnapInstanceName"_s) || programWord.startsWith(u"/snap/"_s) ||
        path.startsWith(u"/var/lib/snapd/"_s))
        return Restriction::snap;
    if (!app.execProblem.isEmpty())
        return Restriction::unsupportedExec;
    // Also covers an entry without an Exec line, whose program stays empty.
    if (app.program.isEmpty())
        return Restriction::programMissing;
    if (file.boolean(u"Terminal"_s) && app.terminal.isEmpty())
        return Restriction::noTerminal;
    if (!app.tryExec.isEmpty() && findProgram(app.tryExec).isEmpty())
        return Restriction::tryExecMissing;
    return Restriction::none;
}

QStringList iconFolders()
{
    // Ordered by precedence, the user's own folders first.
    QStringList folders{homeDirectory() + u"/.icons"_s, applicationSupportDirectory() + u"/icons"_s};
    for (const QString &folder : dataDirectories())
        folders.append(folder + u"/icons"_s);
    return folders;
}

bool isInside(const QString &path, const QString &folder)
{
    // The added "/" keeps /usr/lib-extra from counting as inside /usr/lib. This compares text
    // alone, so links and ".." must be resolved beforehand where they matter; a folder is not
    // inside itself.
    return path.startsWith(folder + u'/');
}

// Simple "NAME=value" lines of a script, values unquoted and earlier names expanded.
QString expandVariables(QString text, const QHash<QString, QString> &variables)
{
    static const QRegularExpression reference(u"\\$\\{?([A-Za-z_][A-Za-z0-9_]*)\\}?"_s);
    QString out;
    qsizetype last = 0;
    // A single pass from left to right: text between references is copied, and a name without a
    // value becomes empty. Inserted values are not scanned again, which is enough because they
    // were expanded when they were stored. With D=/usr/lib/foo, "${D}/foo" becomes
    // /usr/lib/foo/foo.
    for (auto it = reference.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        out += text.mid(last, match.capturedStart() - last);
        out += variables.value(match.captured(1));
        last = match.capturedEnd();
    }
    return out + text.mid(last);
}

// The program a wrapper script ends in, or nothing when it is no script of that shape. Of
// several "exec" lines, the one whose program has the name the script was started by (the
// distribution's /usr/bin/<name> → /usr/lib/<name>/<name>), else the last.
std::optional<QString> scriptTarget(const QString &script, const QString &startedAs)
{
    // Compiled programs end here, as they are over the limit or do not start with "#!".
    const std::optional<QByteArray> bytes = readSmallRegularFile(script, maximumScriptBytes);
    if (!bytes || !bytes->startsWith("#!"))
        return std::nullopt;
    // Values made of plain text and $NAME references only; command substitutions are not run.
    static const QRegularExpression assignment(
        u"^(?:export\\s+)?([A-Za-z_][A-Za-z0-9_]*)=((?:[^\\s;`$()\"']|\\$\\{?[A-Za-z_][A-Za-z0-9_]*\\}?)*|"
        "\"(?:[^\"`$\\\\]|\\$\\{?[A-Za-z_][A-Za-z0-9_]*\\}?)*\"|'[^']*')\\s*$"_s);
    static const QRegularExpression execLine(u"^\\s*exec\\s+\"?([^\\s\"]+)"_s);
    QHash<QString, QString> variables;
    std::optional<QString> last;
    // Lines are taken from top to bottom without regard to conditions, so an exec in either branch
    // of an "if" is a candidate. A variable has the value of the last matching assignment above
    // the line that uses it.
    for (const QString &line : QString::fromUtf8(*bytes).split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (const QRegularExpressionMatch match = assignment.match(trimmed); match.hasMatch()) {
            QString value = match.captured(2);
            if (value.size() >= 2 && (value.startsWith(u'"') || value.startsWith(u'\'')))
                value = value.mid(1, value.size() - 2);
            variables.insert(match.captured(1), expandVariables(value, variables));
            continue;
        }
        if (const QRegularExpressionMatch match = execLine.match(line); match.hasMatch()) {
            const QString target = expandVariables(match.captured(1), variables);
            // Drops words that are no program path, such as the option in "exec -a name" or an
            // unexpanded "$@". A variable set by a command substitution is unknown and expands to
            // nothing, so "$HERE/app" is tried as /app and is normally dropped here too.
            if (!QDir::isAbsolutePath(target) || !isExecutableFile(target))
                continue;
            if (QFileInfo(target).fileName() == startedAs)
                return target;
            last = target;
        }
    }
    return last;
}

} // namespace

QStringList applicationFolders()
{
    // The user's folder comes first, so an entry there takes the place of a shared one with the
    // same id.
    QStringList folders{applicationSupportDirectory() + u"/applications"_s};
    for (const QString &folder : dataDirectories())
        folders.append(folder + u"/applications"_s);
    folders.removeDuplicates();
    return folders;
}

bool isEntryPath(const QString &path)
{
    return path.endsWith(entrySuffix);
}

QString entryID(const QString &path)
{
    // With the folder /usr/share/applications, its file kde/foo.desktop gets the id
    // kde-foo.desktop. A file outside these folders goes by its bare name.
    const QString file = standardizedPath(path);
    for (const QString &folder : applicationFolders())
        if (isInside(file, folder))
            return file.mid(folder.size() + 1).replace(u'/', u'-');
    return QFileInfo(file).fileName();
}

std::optional<QString> locate(const QString &pathOrID)
{
    // Text with a "/" is a path and is not looked up as an id. A bare name that exists relative to
    // the current folder also counts as a path.
    if (existsAt(pathOrID) || pathOrID.contains(u'/'))
        return existsAt(pathOrID) ? std::optional(standardizedPath(pathOrID)) : std::nullopt;
    // An id's "-" may stand for a sub-folder: "kde-foo.desktop" can be kde/foo.desktop.
    for (const QString &folder : applicationFolders()) {
        // The direct name is tried before the sub-folders are walked. Both happen within one
        // folder before the next is tried, so folder precedence holds for nested entries as well.
        if (existsAt(folder + u'/' + pathOrID))
            return standardizedPath(folder + u'/' + pathOrID);
        QDirIterator files(folder, {u"*.desktop"_s}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = files.next();
            if (file.mid(folder.size() + 1).replace(u'/', u'-') == pathOrID)
                return standardizedPath(file);
        }
    }
    return std::nullopt;
}

namespace {

std::optional<DesktopEntryFile> readEntryFile(const QString &path, QString *error)
{
    // Turns the exception into a reason, so one unreadable file does not end a whole listing. The
    // error pointer must not be null.
    try {
        return DesktopEntryFile::parse(readRegularFile(path, maximumEntryBytes), error);
    } catch (const FileError &failure) {
        *error = failure.reason();
        return std::nullopt;
    }
}

std::optional<Application> application(const QString &path, const DesktopEntryFile &file, const QStringList &locales,
                                       QString *error)
{
    // Fails for a missing Name or an Exec line that cannot be split; other defects end up in the
    // restriction of a record that is still returned. The error pointer must not be null.
    Application app;
    app.path = standardizedPath(path);
    app.id = entryID(app.path);
    app.name = file.localizedValue(u"Name"_s, locales);
    if (app.name.isEmpty()) {
        *error = u"no Name"_s;
        return std::nullopt;
    }
    app.icon = file.value(u"Icon"_s);
    app.registeredBundle = file.value(u"X-Tavenmoor-Bundle"_s);
    const QString exec = file.value(u"Exec"_s);
    if (!exec.isEmpty()) {
        const std::optional<QStringList> words = DesktopEntryFile::splitExec(exec, error);
        if (!words) {
            *error = u"Exec: "_s + *error;
            return std::nullopt;
        }
        app.exec = takeLeadingEnv(*words, &app.environment, &app.execProblem);
        // After a refused env prefix the first word is env itself, so looking it up would report
        // the wrong program; the program stays empty instead.
        if (app.execProblem.isEmpty())
            app.program = findProgram(app.exec.first());
    }
    if (file.boolean(u"Terminal"_s))
        app.terminal = terminalCommand();
    app.workingDirectory = file.value(u"Path"_s);
    app.tryExec = file.value(u"TryExec"_s);
    app.mimeTypes = file.list(u"MimeType"_s);
    app.categories = file.list(u"Categories"_s);
    // Has to come last, as it judges the program, terminal and TryExec values set above.
    app.restriction = restrictionOf(app.path, file, app);
    return app;
}

// What the desktop's menu leaves out. Hidden counts as deleted.
bool isShown(const DesktopEntryFile &file, const QStringList &desktops)
{
    if (file.value(u"Type"_s) != u"Application"_s || file.boolean(u"Hidden"_s) || file.boolean(u"NoDisplay"_s))
        return false;
    // A list in OnlyShowIn must name one of the current desktops, and NotShowIn excludes even
    // then. On "ubuntu:GNOME", OnlyShowIn=KDE hides an entry, and so does NotShowIn=GNOME.
    const QStringList onlyShowIn = file.list(u"OnlyShowIn"_s);
    return !(!onlyShowIn.isEmpty() && !intersects(onlyShowIn, desktops)) &&
           !intersects(file.list(u"NotShowIn"_s), desktops);
}

} // namespace

std::optional<Application> read(const QString &path, QString *error)
{
    // Visibility is not checked here, so a Hidden entry is returned with the restriction hidden.
    // The caller's error may be null and is written on failure only.
    QString reason;
    std::optional<DesktopEntryFile> file = readEntryFile(path, &reason);
    std::optional<Application> app = file ? application(path, *file, userLocales(), &reason) : std::nullopt;
    if (!app && error)
        *error = reason;
    return app;
}

QList<Application> installed()
{
    const QStringList desktops = currentDesktops();
    const QStringList locales = userLocales();
    QSet<QString> seen;
    QList<Application> apps;
    for (const QString &folder : applicationFolders()) {
        // The System filter adds dangling links and device files, so a user's link to /dev/null
        // takes its id and masks the shared entry.
        QDirIterator files(folder, {u"*.desktop"_s}, QDir::Files | QDir::System, QDirIterator::Subdirectories);
        QStringList paths;
        while (files.hasNext())
            paths.append(files.next());
        // Directory order is unspecified; sorting makes the result repeatable and settles which of
        // two files with the same id wins: kde-foo.desktop comes before kde/foo.desktop, as "-"
        // sorts before "/".
        paths.sort();
        for (const QString &path : paths) {
            const QString id = path.mid(folder.size() + 1).replace(u'/', u'-');
            if (seen.contains(id))
                continue;
            // The id is taken even when its entry cannot be read or is not shown.
            seen.insert(id);
            QString reason;
            const std::optional<DesktopEntryFile> file = readEntryFile(path, &reason);
            // An entry that is deliberately left out is skipped silently, while one that cannot be
            // read goes on to the warning below.
            if (file && !isShown(*file, desktops))
                continue;
            std::optional<Application> app = file ? application(path, *file, locales, &reason) : std::nullopt;
            if (!app) {
                warnOnce(u"Skipped the desktop entry "_s + path + u": "_s + reason);
                continue;
            }
            apps.append(std::move(*app));
        }
    }
    return apps;
}

QStringList terminalCommand()
{
    // The system's configured terminal comes before the TERMINAL variable, and both before the
    // list of known ones. An empty result means that no terminal was found, which becomes the
    // restriction noTerminal.
    if (const QString program = findProgram(u"x-terminal-emulator"_s); !program.isEmpty())
        return {program, u"-e"_s};
    if (const QString program = findProgram(qEnvironmentVariable("TERMINAL")); !program.isEmpty())
        return {program, u"-e"_s};
    // Each with the option after which the rest of the line is the command and its arguments.
    static const std::pair<const char *, const char *> common[] = {
        {"gnome-terminal", "--"}, {"konsole", "-e"}, {"xfce4-terminal", "-x"}, {"mate-terminal", "-x"},
        {"alacritty", "-e"}, {"kitty", "--"}, {"foot", "--"}, {"xterm", "-e"},
    };
    for (const auto &[name, option] : common)
        if (const QString program = findProgram(QLatin1String(name)); !program.isEmpty())
            return {program, QLatin1String(option)};
    return {};
}

QString findProgram(const QString &name)
{
    if (name.isEmpty())
        return {};
    // A path is accepted only when absolute, since a relative one would depend on the current
    // folder.
    if (name.contains(u'/'))
        return QDir::isAbsolutePath(name) && isExecutableFile(name) ? QDir::cleanPath(name) : QString();
    // The default list applies when PATH is unset; a PATH that is set but empty finds nothing.
    const QString path = qEnvironmentVariable("PATH", u"/usr/local/bin:/usr/bin:/bin"_s);
    for (const QString &folder : path.split(u':', Qt::SkipEmptyParts)) {
        const QString candidate = folder + u'/' + name;
        // Relative folders in PATH are passed over for the same reason as relative names. Links
        // are not followed in the result; realProgram does that.
        if (QDir::isAbsolutePath(folder) && isExecutableFile(candidate))
            return QDir::cleanPath(candidate);
    }
    return {};
}

QString realProgram(const QString &program)
{
    // Alternates between resolving links and following wrapper scripts: /usr/bin/foo may link to a
    // script whose exec line names /usr/lib/foo/foo, and that binary is the result. The name used
    // at the start is kept through all levels, because a resolved link may be called something
    // else.
    QString current = program;
    const QString startedAs = QFileInfo(program).fileName();
    // A few wrappers deep at most: a script that ends in itself goes nowhere.
    for (int depth = 0; depth < 4 && !current.isEmpty(); ++depth) {
        // The canonical path is empty for a file that does not exist; the path reached so far is
        // then returned as it is.
        const QString resolved = QFileInfo(current).canonicalFilePath();
        if (resolved.isEmpty())
            return current;
        const std::optional<QString> target = scriptTarget(resolved, startedAs);
        if (!target || QFileInfo(*target).canonicalFilePath() == resolved)
            return resolved;
        current = *target;
    }
    // Reached for an empty program, which stays empty, or after four scripts in a row, where the
    // last target is taken without looking into it.
    return QFileInfo(current).canonicalFilePath();
}

namespace {

// The image file an Icon value names, whatever its size.
std::optional<QString> iconCandidate(const QString &icon)
{
    if (icon.isEmpty())
        return std::nullopt;
    const QStringList folders = iconFolders();
    if (QDir::isAbsolutePath(icon)) {
        // Links are resolved before the folder check, so a link in an icon folder that points to a
        // file elsewhere is refused.
        const QString resolved = QFileInfo(icon).canonicalFilePath();
        QStringList allowedFolders = folders;
        for (const QString &folder : dataDirectories())
            allowedFolders.append(folder + u"/pixmaps"_s);
        const bool allowed = std::any_of(allowedFolders.begin(), allowedFolders.end(), [&resolved](const QString &folder) {
            const QString real = QFileInfo(folder).canonicalFilePath();
            // A folder that does not exist resolves to empty text, and with "/" added that would
            // be a prefix of every absolute path, hence the test for empty.
            return !real.isEmpty() && isInside(resolved, real);
        });
        if (!allowed || !QFileInfo(resolved).isFile()) {
            warnOnce(u"Ignored the icon "_s + icon + u": it is no file in the icon folders"_s);
            return std::nullopt;
        }
        return resolved;
    }
    // An icon name is put into a path below, so a "/" in it could lead out of the icon folder by
    // way of "..".
    if (icon.contains(u'/'))
        return std::nullopt;
    // In order of preference, not of size: 256 pixels first, then the larger one, then downwards.
    static const char *sizes[] = {"256x256", "512x512", "128x128", "96x96", "64x64", "48x48", "32x32", "24x24", "16x16"};
    // The folder outranks the size, so a 16x16 icon in the user's folder wins over a 256x256 one
    // in a shared folder. Within a folder, the scalable icon is used when no PNG is there.
    for (const QString &folder : folders) {
        const QString theme = folder + u"/hicolor/"_s;
        for (const char *size : sizes)
            if (const QString file = theme + QLatin1String(size) + u"/apps/"_s + icon + u".png"_s; QFileInfo(file).isFile())
                return file;
        if (const QString file = theme + u"scalable/apps/"_s + icon + u".svg"_s; QFileInfo(file).isFile())
            return file;
    }
    for (const QString &folder : dataDirectories())
        for (const char *extension : {".png", ".svg", ".xpm"})
            if (const QString file = folder + u"/pixmaps/"_s + icon + QLatin1String(extension); QFileInfo(file).isFile())
                return file;
    return std::nullopt;
}

} // namespace

std::optional<QString> iconFile(const QString &icon)
{
    const std::optional<QString> file = iconCandidate(icon);
    // The limit is applied to the chosen file, so an icon that is too large gives no icon at all,
    // not the next candidate.
    if (file && QFileInfo(*file).size() > maximumIconBytes) {
        warnOnce(u"Ignored the icon "_s + *file + u": it is too large for an icon"_s);
        return std::nullopt;
    }
    return file;
}

} // namespace Platform::DesktopApplications
