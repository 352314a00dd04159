#include "Platform/Desktop/MimeApps.h"

#include "Platform/Desktop/DesktopApplications.h"
#include "Platform/Files/FileError.h"
#include "Platform/Files/FileLock.h"
#include "Platform/Files/Files.h"
#include "Platform/Files/Folders.h"
#include "Platform/Formats/DesktopEntry.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

using namespace Qt::StringLiterals;

// GLib's way of choosing an application for a content type (gdesktopappinfo), read from the
// same files in the same order, so an offer can be placed where it changes no choice.
namespace Platform::MimeApps {
namespace {

constexpr qint64 listByteLimit = 1 << 20;
const QString addedGroupName = u"Added Associations"_s;
const QString removedGroupName = u"Removed Associations"_s;
const QString defaultsGroupName = u"Default Applications"_s;
const QString cacheGroupName = u"MIME Cache"_s;
// Where the list notes, per type, the entries it offered and the ones it copied ahead of them.
const QString offeredGroup = u"X-Parvel Offered Associations"_s;
const QString copiedGroup = u"X-Parvel Copied Associations"_s;
// The user's own line of a type, as written before the first offer, to put back after the last.
const QString originalGroup = u"X-Parvel Original Associations"_s;

using KeyLists = QList<QPair<QString, QStringList>>;

QStringList desktopIds(const QString &value)
{
    QStringList ids;
    for (const QString &id : value.split(u';'))
        if (!id.trimmed().isEmpty() && !ids.contains(id.trimmed()))
            ids.append(id.trimmed());
    return ids;
}

QString keyFileGroup(const QString &line)
{
    return line.startsWith(u'[') && line.endsWith(u']') ? line.mid(1, line.size() - 2) : QString();
}

// The keys of one group as GKeyFile reads them: in order, a key given twice holding its last value.
KeyLists keyFileLists(const QString &text, const QString &group)
{
    KeyLists lists;
    bool inGroup = false;
    for (const QString &raw : text.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[')) {
            inGroup = keyFileGroup(line) == group;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!inGroup || line.startsWith(u'#') || equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QStringList ids = desktopIds(line.mid(equals + 1));
        auto it = std::find_if(lists.begin(), lists.end(), [&](const auto &entry) { return entry.first == key; });
        if (it != lists.end())
            it->second = ids;
        else
            lists.append({key, ids});
    }
    return lists;
}

QStringList idsOfKey(const KeyLists &lists, const QString &key)
{
    for (const auto &[name, ids] : lists)
        if (name == key)
            return ids;
    return {};
}

// Appends what is neither blocked nor there yet.
void appendUnblocked(QStringList &list, const QStringList &ids, const QStringList &blocked)
{
    for (const QString &id : ids)
        if (!blocked.contains(id) && !list.contains(id))
            list.append(id);
}

QString userApplicationsFolder() { return applicationSupportDirectory() + u"/applications"_s; }
QString userDataList() { return userApplicationsFolder() + u"/mimeapps.list"_s; }

QString readListText(const QString &path)
{
    return QString::fromUtf8(readSmallRegularFile(path, listByteLimit).value_or(QByteArray()));
}

struct LookupFolder {
    QString path;
    bool isConfiguration = false;
    // Desktop ids of the entries below it, with their files.
    QHash<QString, QString> entries;
};

void collectDesktopIds(QHash<QString, QString> &entries, const QString &folder, const QString &prefix, int depth)
{
    if (depth > 8)
        return;
    const QDir dir(folder);
    for (const QFileInfo &info : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (info.isDir())
            collectDesktopIds(entries, info.filePath(), prefix + info.fileName() + u'-', depth + 1);
        else if (info.fileName().endsWith(u".desktop"_s) && !entries.contains(prefix + info.fileName()))
            entries.insert(prefix + info.fileName(), info.filePath());
    }
}

QList<LookupFolder> lookupFolders()
{
    QList<LookupFolder> list;
    list.append({configDirectory(), true, {}});
    for (const QString &folder : qEnvironmentVariable("XDG_CONFIG_DIRS", u"/etc/xdg"_s).split(u':', Qt::SkipEmptyParts))
        if (QFileInfo(folder).isAbsolute())
            list.append({folder, true, {}});
    QStringList data{userApplicationsFolder()};
    for (const QString &folder : dataDirectories())
        data.append(folder + u"/applications"_s);
    for (const QString &folder : data) {
        LookupFolder entry{folder, false, {}};
        collectDesktopIds(entry.entries, folder, {}, 0);
        list.append(entry);
    }
    return list;
}

// The shared MIME database's aliases ("alias canonical" lines), which GLib files lists under.
QHash<QString, QString> mimeAliases()
{
    QHash<QString, QString> map;
    for (const QString &folder : QStringList{applicationSupportDirectory()} + dataDirectories()) {
        for (const QString &line : readListText(folder + u"/mime/aliases"_s).split(u'\n')) {
            const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
            if (words.size() == 2 && !map.contains(words[0]))
                map.insert(words[0], words[1]);
        }
    }
    return map;
}

struct TypeTweaks {
    QStringList additions;
    QStringList removals;
    QStringList defaults;
};

struct HandlerLookup {
    QList<LookupFolder> folders = lookupFolders();
    QHash<QString, QString> aliases = mimeAliases();
    // The text read in place of the user's applications folder's list, when set.
    std::optional<QString> dataHomeText;

    QString unaliased(const QString &type) const { return aliases.value(type, type); }

    void readList(TypeTweaks &tweaks, const QString &path, const QString &added, bool mayAddOrRemove,
                  const QString &type) const
    {
        const QString text = dataHomeText && path == userDataList() ? *dataHomeText : readListText(path);
        if (text.isEmpty())
            return;
        const auto each = [&](const QString &group, const auto &take) {
            for (const auto &[key, ids] : keyFileLists(text, group))
                if (unaliased(key) == type)
                    take(ids);
        };
        if (mayAddOrRemove) {
            each(added, [&](const QStringList &ids) { appendUnblocked(tweaks.additions, ids, tweaks.removals); });
            each(removedGroupName, [&](const QStringList &ids) { appendUnblocked(tweaks.removals, ids, tweaks.additions); });
        }
        each(defaultsGroupName, [&](const QStringList &ids) { appendUnblocked(tweaks.defaults, ids, {}); });
    }

    TypeTweaks tweaksOf(const LookupFolder &folder, const QString &type) const
    {
        TypeTweaks tweaks;
        for (const QString &desktop : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts))
            readList(tweaks, folder.path + u'/' + desktop.toLower() + u"-mimeapps.list"_s, addedGroupName, false, type);
        readList(tweaks, folder.path + u"/mimeapps.list"_s, addedGroupName, true, type);
        if (!folder.isConfiguration) {
            readList(tweaks, folder.path + u"/defaults.list"_s, addedGroupName, false, type);
            readList(tweaks, folder.path + u"/mimeinfo.cache"_s, cacheGroupName, true, type);
        }
        return tweaks;
    }

    // An id is shadowed in a folder when an earlier folder holds an entry of that id.
    bool isShadowed(qsizetype folderIndex, const QString &id) const
    {
        for (qsizetype i = 0; i < folderIndex; ++i)
            if (folders[i].entries.contains(id))
                return true;
        return false;
    }

    // The defaults (first) and the associated entries of the type, each once.
    QPair<QStringList, QStringList> candidates(const QString &mimeType) const
    {
        const QString type = unaliased(mimeType);
        QStringList defaults;
        QStringList hits;
        QStringList blocked;
        for (qsizetype i = 0; i < folders.size(); ++i) {
            const TypeTweaks tweaks = tweaksOf(folders[i], type);
            appendUnblocked(defaults, tweaks.defaults, {});
            for (const QString &id : tweaks.additions)
                if (!isShadowed(i, id) && !blocked.contains(id) && !hits.contains(id))
                    hits.append(id);
            for (const QString &id : tweaks.removals)
                if (!isShadowed(i, id) && !blocked.contains(id) && !hits.contains(id))
                    blocked.append(id);
        }
        return {defaults, hits};
    }

    // Whether GLib would load the id's entry, and whether that takes addresses; nothing when
    // it would not load (no Application, its TryExec or Exec program missing).
    std::optional<bool> installed(const QString &id) const
    {
        for (const LookupFolder &folder : folders) {
            const QString file = folder.entries.value(id);
            if (file.isEmpty())
                continue;
            const std::optional<QByteArray> bytes = readSmallRegularFile(file, listByteLimit);
            const std::optional<DesktopEntryFile> entry = bytes ? DesktopEntryFile::parse(*bytes) : std::nullopt;
            if (!entry || entry->value(u"Type"_s) != u"Application"_s)
                continue;
            const QString tryExec = entry->value(u"TryExec"_s);
            if (!tryExec.isEmpty() && DesktopApplications::findProgram(tryExec).isEmpty())
                continue;
            const QString exec = entry->value(u"Exec"_s);
            const std::optional<QStringList> words = exec.isEmpty() ? QStringList() : DesktopEntryFile::splitExec(exec);
            if (!words || (!words->isEmpty() && DesktopApplications::findProgram(words->first()).isEmpty()))
                continue;
            return exec.contains(u"%u"_s) || exec.contains(u"%U"_s);
        }
        return std::nullopt;
    }

    // Whether an installed application already opens the type, so an entry placed after it
    // changes no choice: any opener, and for a document type an entry taking addresses
    // needs one that takes addresses too (GLib asks for that when the document is remote).
    bool hasOpener(const QString &type, const QPair<QStringList, QStringList> &found, bool takesAddresses) const
    {
        const bool needsAddresses = takesAddresses && !type.startsWith(u"x-scheme-handler/"_s);
        for (const QString &id : found.first + found.second) {
            const std::optional<bool> addresses = installed(id);
            if (addresses && (*addresses || !needsAddresses))
                return true;
        }
        return false;
    }
};

QStringList withoutIds(QStringList list, const QStringList &removed)
{
    list.removeIf([&](const QString &id) { return removed.contains(id); });
    return list;
}

// The raw lines of one group by key (the first of a key), as written.
QHash<QString, QString> rawLines(const QString &text, const QString &group)
{
    QHash<QString, QString> lines;
    bool inGroup = false;
    for (const QString &raw : text.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[')) {
            inGroup = keyFileGroup(line) == group;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (inGroup && equals > 0 && !line.startsWith(u'#') && !lines.contains(line.left(equals).trimmed()))
            lines.insert(line.left(equals).trimmed(), raw);
    }
    return lines;
}

QString listLine(const QString &type, const QStringList &ids)
{
    return ids.isEmpty() ? QString() : type + u'=' + ids.join(u';') + u';';
}

bool isNotesGroup(const QString &group)
{
    return group == offeredGroup || group == copiedGroup || group == originalGroup;
}

// The list with the [Added Associations] line of each key of `lineFor` replaced where it
// stands (an empty line drops it, a new one goes at the group's end) and the notes replaced by
// `notes`; every other line as it was. A group of added associations left without a key goes,
// as it holds nothing for anyone.
QString rewrittenList(const QString &text, const QHash<QString, QString> &lineFor,
                      const QList<QPair<QString, QStringList>> &notes)
{
    QStringList lines;
    QString group;
    qsizetype addedEnd = -1;
    QSet<QString> placed;
    for (const QString &raw : text.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'['))
            group = keyFileGroup(line);
        if (isNotesGroup(group))
            continue;
        const qsizetype equals = line.indexOf(u'=');
        const QString key = equals > 0 && !line.startsWith(u'#') ? line.left(equals).trimmed() : QString();
        if (group == addedGroupName && lineFor.contains(key)) {
            if (!placed.contains(key) && !lineFor.value(key).isEmpty()) {
                lines.append(lineFor.value(key));
                addedEnd = lines.size();
            }
            placed.insert(key);
            continue;
        }
        lines.append(raw);
        if (group == addedGroupName && !line.isEmpty())
            addedEnd = lines.size();
    }
    QStringList added;
    for (auto it = lineFor.begin(); it != lineFor.end(); ++it)
        if (!placed.contains(it.key()) && !it.value().isEmpty())
            added.append(it.value());
    added.sort();
    if (!added.isEmpty() && addedEnd < 0) {
        while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
            lines.removeLast();
        if (!lines.isEmpty())
            lines.append(QString());
        lines.append(u'[' + addedGroupName + u']');
        addedEnd = lines.size();
    }
    for (qsizetype i = 0; i < added.size(); ++i)
        lines.insert(addedEnd + i, added[i]);
    // Empty groups of added associations go with the blank lines before them.
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        if (keyFileGroup(lines[i].trimmed()) != addedGroupName)
            continue;
        qsizetype next = i + 1;
        while (next < lines.size() && lines[next].trimmed().isEmpty())
            ++next;
        if (next < lines.size() && !lines[next].trimmed().startsWith(u'['))
            continue;
        qsizetype first = i;
        while (first > 0 && lines[first - 1].trimmed().isEmpty())
            --first;
        lines.remove(first, next - first);
        i = first;
    }
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    for (const auto &[name, values] : notes) {
        if (values.isEmpty())
            continue;
        if (!lines.isEmpty())
            lines.append(QString());
        lines.append(u'[' + name + u']');
        lines += values;
    }
    return lines.isEmpty() ? QString() : lines.join(u'\n') + u'\n';
}

bool isListWord(const QString &text)
{
    return !text.isEmpty() && !text.contains(u'\n') && !text.contains(u'\r') && !text.contains(u';') &&
           !text.contains(u'=') && !text.contains(u'[');
}

} // namespace

QStringList associatedHandlers(const QString &mimeType)
{
    return HandlerLookup().candidates(mimeType).second;
}

QStringList offer(const QString &desktopFileName, const QStringList &types, bool takesAddresses)
{
    if (!isListWord(desktopFileName))
        return {};
    QStringList wanted;
    for (const QString &type : types)
        if (isListWord(type) && type.contains(u'/') && !wanted.contains(type))
            wanted.append(type);

    const QString path = userDataList();
    // Nothing to take back from a list that never named the entry: not even a lock is made.
    if (wanted.isEmpty() && !readListText(path).contains(desktopFileName))
        return {};
    try {
        createFolders(userApplicationsFolder());
        // One writer at a time: two clones registered at once each keep their lines. The lock
        // lies in the caches, not among the user's applications.
        createFolders(cachesDirectory() + u"/parvel"_s, Access::ownerOnly);
        const FileLock lock(cachesDirectory() + u"/parvel/mimeapps.list.lock"_s);
        const bool exists = existsAt(path);
        const std::optional<QByteArray> bytes = exists ? readSmallRegularFile(path, listByteLimit) : QByteArray();
        // A list that cannot be read is left alone rather than replaced.
        if (!bytes)
            return {};
        const QString text = QString::fromUtf8(*bytes);
        const KeyLists lines = keyFileLists(text, addedGroupName);
        const QHash<QString, QString> raw = rawLines(text, addedGroupName);
        const KeyLists offeredBefore = keyFileLists(text, offeredGroup);
        const KeyLists copiedBefore = keyFileLists(text, copiedGroup);
        QHash<QString, QString> originals;
        for (const QString &line : rawLines(text, originalGroup))
            originals.insert(line.left(line.indexOf(u'=')).trimmed(), line.mid(line.indexOf(u'=') + 1));

        // Per type: the user's own entries in the line, and the entries offered there.
        QStringList touched = wanted;
        for (const auto &[type, ids] : offeredBefore)
            if (!touched.contains(type))
                touched.append(type);
        QHash<QString, QStringList> own;
        QHash<QString, QString> ownLines;
        QHash<QString, QStringList> offers;
        for (const QString &type : touched) {
            QStringList offered = idsOfKey(offeredBefore, type);
            const QStringList ids = withoutIds(idsOfKey(lines, type), offered + idsOfKey(copiedBefore, type));
            own.insert(type, ids);
            // The user's line as it was written, while it still holds the same entries.
            const QString original = offered.isEmpty() ? raw.value(type) : originals.value(type);
            ownLines.insert(type, !original.isEmpty() && desktopIds(original.mid(original.indexOf(u'=') + 1)) == ids
                                      ? original
                                      : listLine(type, ids));
            offered.removeAll(desktopFileName);
            if (wanted.contains(type))
                offered.append(desktopFileName);
            offers.insert(type, offered);
        }

        // GLib's lists as they are without any offer, then each offer after them.
        HandlerLookup lookup;
        lookup.dataHomeText = rewrittenList(text, ownLines, {});
        QHash<QString, QString> lineFor;
        QStringList offeredNotes;
        QStringList copiedNotes;
        QStringList originalNotes;
        QStringList result;
        for (const QString &type : touched) {
            const QStringList offered = offers.value(type);
            const auto found = lookup.candidates(type);
            if (offered.isEmpty() || !lookup.hasOpener(type, found, takesAddresses)) {
                lineFor.insert(type, ownLines.value(type));
                continue;
            }
            QStringList line = own.value(type);
            appendUnblocked(line, found.second, {});
            const QStringList copied = withoutIds(line, own.value(type) + offered);
            appendUnblocked(line, offered, {});
            lineFor.insert(type, listLine(type, line));
            offeredNotes.append(listLine(type, offered));
            if (!copied.isEmpty())
                copiedNotes.append(listLine(type, copied));
            if (!own.value(type).isEmpty())
                originalNotes.append(type + u'=' + ownLines.value(type));
            if (offered.contains(desktopFileName))
                result.append(type);
        }
        // Lines that stay as they are keep their place and their bytes.
        for (auto it = lineFor.begin(); it != lineFor.end();)
            it = it.value() == raw.value(it.key()) ? lineFor.erase(it) : std::next(it);
        const QString after = rewrittenList(text, lineFor, {{offeredGroup, offeredNotes}, {copiedGroup, copiedNotes},
                                                           {originalGroup, originalNotes}});
        if (after == text || (!exists && after.isEmpty()))
            return result;
        if (after.isEmpty())
            QFile::remove(path);
        else
            writeFileAtomically(path, after.toUtf8());
        return result;
    } catch (const FileError &) {
        return {};
    }
}

void withdraw(const QString &desktopFileName)
{
    offer(desktopFileName, {}, false);
}

} // namespace Platform::MimeApps
