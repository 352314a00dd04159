#pragma once

#include "VantoKit/Foundation/Localization/VantoLanguage.h"

#include <QByteArray>
#include <QString>

#include <exception>

// The clone engine's error. The payload is inserted unchanged into the description.
class ParvelError : public std::exception {
public:
    // Declaration order fixes the numeric codes.
    enum class Kind {
        targetAppNotFound,
        targetExecutableNotFound,
        invalidWebURL,
        shortcutAlreadyExists,
        iconGenerationFailed,
        bundleCreationFailed,
        cloneNotFound,
        unsafeCleanupPath,
        launcherHelperMissing,
        // Not in the original set: a profile folder chosen for a new clone already holds data.
        profileFolderNotEmpty,
        // Not in the original set: the source of an application clone is no application bundle.
        notAnApplicationBundle,
        // Not in the original set: a desktop entry that is missing or cannot be cloned; the
        // payload is "<entry>: <reason>".
        desktopEntryUnusable,
        // Not in the original set: an application the desktop lists that no clone can run (a
        // Flatpak or Snap app, a hidden entry …); the payload is its name, the description
        // "<name>: <note>" with the compatibility note that says why.
        applicationUnavailable,
        // Not in the original set: no desktop entry at the path or id; the payload is it.
        desktopEntryNotFound,
        // Not in the original set: a desktop entry that does not read as one; the payload is
        // "<entry>: <reason>".
        desktopEntryUnreadable,
        // Not in the original set: a desktop entry whose Exec line is missing or names no
        // program; the payload is the entry.
        desktopEntryWithoutProgram,
        // Not in the original set: no backup archive at the path; the payload is it.
        archiveNotFound,
        // Not in the original set: a backup archive entry that is absolute, climbs out of the
        // archive, or is a link or a special file; the payload is its name.
        unsafeArchiveEntry,
        // Not in the original set: a clone's profile folder that is not one Parvel made for it
        // (no marker naming it); it is never moved, cleaned or erased. The payload is the path.
        profileWithoutMarker,
        // Not in the original set: a profile folder that is a link or is reached through one.
        profileReachedThroughLink,
        // Not in the original set: one of the user's own folders (the home folder, its standard
        // folders, Parvel's own), which is never a clone's profile.
        userOwnFolder,
        // Not in the original set: a profile move that failed and was put back whole; the payload
        // is the folder it is in again, the note why the move failed.
        profileMoveUndone,
        // Not in the original set: a profile move that failed and could not be put back whole;
        // the payload is the folder that still holds what was moved, the note why it failed.
        profileMoveNotUndone,
    };

    static ParvelError targetAppNotFound(const QString &path) { return {Kind::targetAppNotFound, path}; }
    static ParvelError targetExecutableNotFound(const QString &bundleName) { return {Kind::targetExecutableNotFound, bundleName}; }
    static ParvelError invalidWebURL(const QString &value) { return {Kind::invalidWebURL, value}; }
    static ParvelError shortcutAlreadyExists(const QString &path) { return {Kind::shortcutAlreadyExists, path}; }
    static ParvelError iconGenerationFailed(const QString &detail) { return {Kind::iconGenerationFailed, detail}; }
    static ParvelError bundleCreationFailed(const QString &detail) { return {Kind::bundleCreationFailed, detail}; }
    static ParvelError cloneNotFound(const QString &query) { return {Kind::cloneNotFound, query}; }
    static ParvelError unsafeCleanupPath(const QString &path) { return {Kind::unsafeCleanupPath, path}; }
    static ParvelError launcherHelperMissing() { return {Kind::launcherHelperMissing, {}}; }
    static ParvelError profileFolderNotEmpty(const QString &path) { return {Kind::profileFolderNotEmpty, path}; }
    static ParvelError notAnApplicationBundle(const QString &path) { return {Kind::notAnApplicationBundle, path}; }
    static ParvelError desktopEntryUnusable(const QString &entry, const QString &reason)
    {
        return {Kind::desktopEntryUnusable, entry + QStringLiteral(": ") + reason};
    }
    static ParvelError desktopEntryNotFound(const QString &entry) { return {Kind::desktopEntryNotFound, entry}; }
    static ParvelError desktopEntryUnreadable(const QString &entry, const QString &reason)
    {
        return {Kind::desktopEntryUnreadable, entry + QStringLiteral(": ") + reason};
    }
    static ParvelError desktopEntryWithoutProgram(const QString &entry) { return {Kind::desktopEntryWithoutProgram, entry}; }
    static ParvelError archiveNotFound(const QString &path) { return {Kind::archiveNotFound, path}; }
    static ParvelError unsafeArchiveEntry(const QString &name) { return {Kind::unsafeArchiveEntry, name}; }
    static ParvelError profileWithoutMarker(const QString &path) { return {Kind::profileWithoutMarker, path}; }
    static ParvelError profileReachedThroughLink(const QString &path) { return {Kind::profileReachedThroughLink, path}; }
    static ParvelError userOwnFolder(const QString &path) { return {Kind::userOwnFolder, path}; }
    // The reason in English and in Turkish; the English one for both when there is no other.
    static ParvelError profileMoveUndone(const QString &folder, const QString &reason, const QString &reasonTR = {})
    {
        return {Kind::profileMoveUndone, folder, reason, reasonTR.isEmpty() ? reason : reasonTR};
    }
    static ParvelError profileMoveNotUndone(const QString &folder, const QString &reason, const QString &reasonTR = {})
    {
        return {Kind::profileMoveNotUndone, folder, reason, reasonTR.isEmpty() ? reason : reasonTR};
    }
    static ParvelError applicationUnavailable(const QString &name, const QString &noteEN, const QString &noteTR)
    {
        return {Kind::applicationUnavailable, name, noteEN, noteTR};
    }

    Kind kind() const { return m_kind; }
    int code() const { return int(m_kind); }
    QString payload() const { return m_payload; }

    QString localizedDescription(VantoLanguage language) const;
    const char *what() const noexcept override;

    friend bool operator==(const ParvelError &a, const ParvelError &b)
    {
        return a.m_kind == b.m_kind && a.m_payload == b.m_payload && a.m_noteEN == b.m_noteEN && a.m_noteTR == b.m_noteTR;
    }

private:
    ParvelError(Kind kind, QString payload, QString noteEN = {}, QString noteTR = {});

    Kind m_kind;
    QString m_payload;
    // The note of applicationUnavailable, in English and Turkish; a move's reason.
    QString m_noteEN;
    QString m_noteTR;
    QByteArray m_what;
};
