#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The desktop's own applications: the desktop entries ("applications/*.desktop") of the XDG
// data folders, read as the desktop's menu reads them. An entry's id is its path below its
// applications folder with "/" turned into "-"; an id in an earlier folder shadows the same
// id in later ones.
namespace Platform::DesktopApplications {

// Why an entry's application cannot run apart from the user's own: a sandbox of its own
// keeps its own home, its program is not installed, the menu hides it (Hidden=true), its Exec
// line asks for what a clone cannot give (`execProblem` says what), it needs a terminal and
// none is installed, or the program its TryExec names is not installed (the desktop neither
// lists nor runs it then).
enum class Restriction { none, flatpak, snap, programMissing, hidden, unsupportedExec, noTerminal, tryExecMissing };

struct Application {
    QString id;
    // The entry file.
    QString path;
    // Name in the user's language where the entry has it.
    QString name;
    // The Icon value as written.
    QString icon;
    // The Exec value split into words, field codes as written, from the program on: a
    // leading "env NAME=value …" is taken apart into `environment`.
    QStringList exec;
    // The "NAME=value" words of a leading env, set for the program as env sets them.
    QStringList environment;
    // The Exec program as found (absolute, or on PATH); empty when it is not installed.
    QString program;
    // Terminal=true: the terminal and the option it runs a command with, found as the
    // desktop finds it; empty for an entry that needs none or when no terminal is installed.
    QStringList terminal;
    // Path=: the folder the program runs in; empty for the usual one.
    QString workingDirectory;
    // TryExec= as written.
    QString tryExec;
    // MimeType=: the content types it opens, as written (not checked).
    QStringList mimeTypes;
    // Categories=: the menu's categories, as written (not checked).
    QStringList categories;
    Restriction restriction = Restriction::none;
    QString execProblem;
    // X-Tavenmoor-Bundle: the bundle of a registered clone shortcut.
    QString registeredBundle;
};

// "<data home>/applications", then "<dir>/applications" for every XDG data folder.
QStringList applicationFolders();
// Whether a path or argument names a desktop entry (ends in ".desktop").
bool isEntryPath(const QString &path);
// The id of an entry file: its path below the applications folder that holds it, else its
// file name.
QString entryID(const QString &path);
// The entry file an argument names: an existing file as given, else the file of that id in
// the first applications folder that has one. Nothing when neither exists.
std::optional<QString> locate(const QString &pathOrID);

// One entry file, any Type. Nothing, with the reason in `error`, for a file that is no small
// regular file (a pipe, a link loop, over 1 MiB), a malformed line, no Name, or an Exec line
// that cannot be split.
std::optional<Application> read(const QString &path, QString *error = nullptr);
// Every application the desktop's menu would list: Type=Application, neither Hidden nor
// NoDisplay, shown in the current desktop (OnlyShowIn, NotShowIn), each id once; one whose
// TryExec program is missing is listed with that restriction. Entries that cannot be read
// are left out with a warning.
QList<Application> installed();

// The command that runs a program inside the desktop's terminal: x-terminal-emulator -e,
// else $TERMINAL -e, else the first installed of a few common terminals with its option.
// Empty when there is none.
QStringList terminalCommand();

// A program name as the desktop finds it: an absolute path as it is, a bare name on PATH.
// Empty when it is no executable file.
QString findProgram(const QString &name);
// The program that really runs: links resolved, and a wrapper script that ends in
// "exec <program>" (after its simple NAME=value assignments) followed to that program.
QString realProgram(const QString &program);
// The image file of an Icon value: an absolute path inside the icon folders, else the
// largest picture of that name in the hicolor theme or the pixmaps folder. An absolute path
// elsewhere, or a file over a few MB, is refused with a warning.
std::optional<QString> iconFile(const QString &icon);

} // namespace Platform::DesktopApplications
