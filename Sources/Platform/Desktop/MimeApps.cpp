/*
 * Looks up and sets default applications by scanning mimeapps.list files line by line. lookupFiles
 * builds the order of precedence; defaultHandlers walks it and stops at the first line with a
 * usable value. setDefaultHandlerIfUnset runs that same search first and touches the user's list
 * only when it comes back empty, writing the whole file again with one line added. Nothing is
 * cached here, so a later call sees changes made to the files in between.
 */
#include "Platform/Desktop/MimeApps.h"

#include "Platform/Files/FileError.h"
#include "Platform/Files/Files.h"
#include "Platform/Files/Folders.h"

#include <QFileInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Platform::MimeApps {
namespace {

const QString defaultsGroup = u"[Default Applications]"_s;
constexpr qint64 maximumListBytes = 1 << 20;

QStringList folderList(const char *variable, const QString &fallback)
{
    QStringList folders;
    // Relative entries are dropped: "etc::/opt/xdg" leaves only "/opt/xdg".
    for (const QString &folder : qEnvironmentVariable(variable, fallback).split(u':', Qt::SkipEmptyParts))
        if (QFileInfo(folder).isAbsolute())
            folders.append(folder);
    return folders;
}

// The desktops named in XDG_CURRENT_DESKTOP, lower-cased, as the per-desktop lists name them.
QStringList lowerCaseDesktops()
{
    QStringList desktops;
    for (const QString &desktop : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts))
        desktops.append(desktop.toLower());
    return desktops;
}

// With XDG_CURRENT_DESKTOP set to "ubuntu:GNOME" this gives ubuntu-mimeapps.list,
// gnome-mimeapps.list, then mimeapps.list; the order counts because the first list with a default
// wins.
void appendLists(QStringList &files, const QString &folder)
{
    for (const QString &desktop : lowerCaseDesktops())
        files.append(folder + u'/' + desktop + u"-mimeapps.list"_s);
    files.append(folder + u"/mimeapps.list"_s);
}

QString userList() { return configDirectory() + u"/mimeapps.list"_s; }

} // namespace

QStringList lookupFiles()
{
    QStringList files;
    appendLists(files, configDirectory());
    for (const QString &folder : folderList("XDG_CONFIG_DIRS", u"/etc/xdg"_s))
        appendLists(files, folder);
    appendLists(files, applicationSupportDirectory() + u"/applications"_s);
    for (const QString &folder : dataDirectories())
        appendLists(files, folder + u"/applications"_s);
    return files;
}

QStringList defaultHandlers(const QString &mimeType)
{
    for (const QString &file : lookupFiles()) {
        const std::optional<QByteArray> contents = readSmallRegularFile(file, maximumListBytes);
        if (!contents)
            continue;
        bool inDefaults = false;
        for (const QByteArray &rawLine : contents->split('\n')) {
            const QString line = QString::fromUtf8(rawLine).trimmed();
            if (line.startsWith(u'[')) {
                // Any other header ends the group, so keys under [Added Associations] are not
                // taken for defaults.
                inDefaults = line == defaultsGroup;
                continue;
            }
            const qsizetype equals = line.indexOf(u'=');
            if (!inDefaults || equals < 0 || line.left(equals).trimmed() != mimeType)
                continue;
            QStringList handlers;
            for (const QString &handler : line.mid(equals + 1).split(u';'))
                if (!handler.trimmed().isEmpty())
                    handlers.append(handler.trimmed());
            // An empty value such as "text/plain=;" sets no default, and the search goes on to
            // later lines and files.
            if (!handlers.isEmpty())
                return handlers;
        }
    }
    return {};
}

bool setDefaultHandlerIfUnset(const QString &mimeType, const QString &desktopFileName)
{
    // Neither may start a line or a key of its own.
    for (const QString &text : {mimeType, desktopFileName})
        if (text.isEmpty() || text.contains(u'\n') || text.contains(u'\r') || text.contains(u'=') || text.contains(u';'))
            return false;
    if (!defaultHandlers(mimeType).isEmpty())
        return false;

    const QString path = userList();
    QString text;
    // exists() follows links and is false for a dangling one; isSymLink() catches that case, so
    // the link is not mistaken for a missing list.
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
        // A list that cannot be read is left alone rather than replaced.
        const std::optional<QByteArray> contents = readSmallRegularFile(path, maximumListBytes);
        if (!contents)
            return false;
        text = QString::fromUtf8(*contents);
    }
    const QString line = mimeType + u'=' + desktopFileName + u'\n';
    QStringList lines = text.split(u'\n');
    const auto group = std::find_if(lines.cbegin(), lines.cend(), [](const QString &l) { return l.trimmed() == defaultsGroup; });
    if (group != lines.cend()) {
        // The join puts the line breaks back, so the line goes in without its own. Right below the
        // header it is sure to lie inside the group.
        lines.insert(std::distance(lines.cbegin(), group) + 1, line.chopped(1));
        text = lines.join(u'\n');
    } else {
        // Without this break the header would be glued to an unterminated last line and not be
        // recognised.
        if (!text.isEmpty() && !text.endsWith(u'\n'))
            text += u'\n';
        text += defaultsGroup + u'\n' + line;
    }
    try {
        writeFileAtomically(path, text.toUtf8());
    } catch (const FileError &) {
        return false;
    }
    return true;
}

} // namespace Platform::MimeApps
