#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The desktop every test runs on, made afresh for each test process: a home of its own, data
// folders that hold the machine's MIME database, icons, fonts and settings schemas but none of
// its applications, no system-wide configuration (so no machine-wide MIME defaults), and no
// current desktop named. A test sees only the applications, defaults and services it makes.
// The desktop's opener on PATH is a stand-in that only records (so no test starts a real file
// manager or browser), and GSettings reads the desktop shell's schema built with the tests and
// keeps its values in a keyfile under $XDG_CONFIG_HOME.
namespace TestDesktop {

// Sets HOME, the XDG folders, PATH, GSETTINGS_SCHEMA_DIR and GSETTINGS_BACKEND for this
// process and its children; called by the test programs' main before anything reads them.
void install();
// The folder of the compiled schemas the tests' desktop reads.
QString schemaFolder();
// The data folder (XDG_DATA_DIRS) of the tests' desktop: the machine's shared data without
// its applications.
QString dataFolder();
// A crowded desktop's data folder: 200 applications from A to Z, as a user's machine has them
// ($PARVEL_TEST_CROWDED_DESKTOP, which the test environment names). A test that means to meet
// a crowded desktop puts it into XDG_DATA_DIRS itself.
QString crowdedFolder();
// The dock's favourites (desktop-file ids) as the desktop shell reads them; ["unreadable"] when
// they cannot be read.
QStringList favorites();

// What the stand-in opener is asked to open while this object lives, one entry per call.
class OpenerLog {
public:
    OpenerLog();
    ~OpenerLog();
    OpenerLog(const OpenerLog &) = delete;
    OpenerLog &operator=(const OpenerLog &) = delete;

    // Waits up to `milliseconds` for `count` entries to arrive.
    QStringList opened(int count = 1, int milliseconds = 5000) const;

private:
    QTemporaryDir m_dir;
    QByteArray m_saved;
};

} // namespace TestDesktop
