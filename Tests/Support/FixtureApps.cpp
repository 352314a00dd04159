/*
 * Builds Mac application bundles on disk from a Recipe and reads back the records that their
 * executables leave when run. The preset functions only fill in a Recipe, which a test may still
 * change; make() then writes the property list, the executable, the frameworks and the extra
 * files. Records are files in a folder, by default inside the bundle, with one file per launch or
 * opening. launches() and openings() tell the two apart by file suffix, and waitForLaunches()
 * polls because a started program writes its record in its own time.
 */
#include "Support/FixtureApps.h"

#include "Platform/Formats/PropertyList.h"
#include "Support/FileTesting.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace FixtureApps {
namespace {

Recipe preset(const QString &name, const QString &identifier)
{
    Recipe recipe;
    recipe.name = name;
    recipe.bundleIdentifier = identifier;
    return recipe;
}

// Optional keys are left out when their field is empty, so a test can have a bundle without an
// identifier or a version instead of one with an empty string.
QVariantMap infoOf(const Recipe &recipe)
{
    QVariantMap info{
        {u"CFBundleName"_s, recipe.name},
        {u"CFBundleExecutable"_s, recipe.executableName.isEmpty() ? recipe.name : recipe.executableName},
        {u"CFBundlePackageType"_s, u"APPL"_s},
    };
    if (!recipe.bundleIdentifier.isEmpty())
        info.insert(u"CFBundleIdentifier"_s, recipe.bundleIdentifier);
    if (!recipe.shortVersion.isEmpty())
        info.insert(u"CFBundleShortVersionString"_s, recipe.shortVersion);
    if (!recipe.buildVersion.isEmpty())
        info.insert(u"CFBundleVersion"_s, recipe.buildVersion);
    // Inserted last, so that a recipe's extra entries replace the standard ones of the same key.
    info.insert(recipe.extraInfo);
    return info;
}

void writeInfoPlist(const QString &path, const Recipe &recipe)
{
    using Platform::PropertyList::Format;
    switch (recipe.infoPlist) {
    case InfoPlist::xml:
    case InfoPlist::binary:
        // An exception from the writer becomes a test failure here instead of ending the test.
        EXPECT_NO_THROW(Platform::PropertyList::writeFile(path, infoOf(recipe),
                                                          recipe.infoPlist == InfoPlist::xml ? Format::Xml : Format::Binary))
            << "cannot write " << path.toStdString();
        break;
    case InfoPlist::broken:
        // The XML stops in the middle of the dictionary, so the file exists and has content but
        // cannot be parsed.
        FileTesting::writeFile(path, "<?xml version=\"1.0\"?><plist><dict><key>CFBundleName</key>");
        break;
    case InfoPlist::missing:
        break;
    }
}

// An entry that does not end in ".framework" becomes a single file. Otherwise the usual versioned
// layout is made: for "QtCore.framework" the library is Versions/A/QtCore, Versions/Current links
// to A, and the top-level QtCore links to Versions/Current/QtCore. The link texts are relative, so
// they still hold when the bundle is moved or copied.
void makeFramework(const QString &frameworks, const QString &entry)
{
    const QString path = frameworks + u'/' + entry;
    if (!entry.endsWith(u".framework"_s)) {
        FileTesting::writeFile(path, "library");
        return;
    }
    const QString base = QFileInfo(entry).completeBaseName();
    FileTesting::writeFile(path + u"/Versions/A/"_s + base, "library");
    FileTesting::makeLink(u"A"_s, path + u"/Versions/Current"_s);
    FileTesting::makeLink(u"Versions/Current/"_s + base, path + u'/' + base);
}

void installExecutable(const QString &path)
{
    const QString program = QStringLiteral(PARVEL_BIN_DIR "/fixture-app");
    FileTesting::makeFolder(QFileInfo(path).absolutePath());
    // QFile::copy does not overwrite, so a file already at the path fails the test.
    if (!QFile::copy(program, path))
        ADD_FAILURE() << "cannot copy " << program.toStdString() << " to " << path.toStdString();
    // Sets mode 0755, whatever permissions the copied program had.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                    QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                    QFileDevice::ExeOther);
}

// A record is a run of fields separated by zero bytes, each with a letter in front that tells its
// kind: "P123", "A--new" and "EHOME=/tmp" give process id 123, one argument and one variable.
// Arguments keep their order in the file. Letters not handled below are ignored, and an empty or
// unreadable file gives no launch.
std::optional<Launch> readLaunch(const QString &path)
{
    const QByteArray bytes = FileTesting::readFile(path);
    if (bytes.isEmpty())
        return std::nullopt;
    Launch launch;
    for (const QByteArray &field : bytes.split('\0')) {
        // A separator at the end leaves an empty piece. An empty argument is not lost here, as it
        // still has its letter "A".
        if (field.isEmpty())
            continue;
        const QString text = QString::fromLocal8Bit(field.mid(1));
        switch (field.at(0)) {
        case 'P': launch.pid = text.toLongLong(); break;
        case 'X': launch.executable = text; break;
        case 'C': launch.workingDirectory = text; break;
        case 'A': launch.arguments.append(text); break;
        case 'E': {
            // The first equals sign divides name and value, so "A=b=c" gives A the value "b=c".
            // Without one, left(-1) returns the whole text as the name.
            const qsizetype equals = text.indexOf(u'=');
            launch.environment.insert(text.left(equals), equals < 0 ? QString() : text.mid(equals + 1));
            break;
        }
        }
    }
    return launch;
}

// The records of the files matching `pattern`, oldest first.
QList<Launch> readRecords(const QString &recordFolder, const QString &pattern)
{
    // Sorting by time puts the newest first, hence the reversal. The order rests on modification
    // times, so records with equal times have no dependable order.
    const QFileInfoList files = QDir(recordFolder).entryInfoList({pattern}, QDir::Files, QDir::Time | QDir::Reversed);
    QList<Launch> result;
    for (const QFileInfo &file : files)
        if (std::optional<Launch> launch = readLaunch(file.filePath()))
            result.append(*launch);
    return result;
}

} // namespace

QString make(const QString &folder, const Recipe &recipe)
{
    const QString bundle = folder + u'/' + recipe.name + u".app"_s;
    // The failure is recorded but building goes on, so the old bundle's files may mix with the new
    // ones.
    if (QFileInfo::exists(bundle))
        ADD_FAILURE() << "fixture bundle already exists: " << bundle.toStdString();
    FileTesting::makeFolder(bundle + u"/Contents/Resources"_s);
    writeInfoPlist(bundle + u"/Contents/Info.plist"_s, recipe);
    // The fallback to the bundle's name must match the one in infoOf(), or CFBundleExecutable
    // would name a file that is not there.
    if (recipe.withExecutable)
        installExecutable(bundle + u"/Contents/MacOS/"_s + (recipe.executableName.isEmpty() ? recipe.name : recipe.executableName));
    for (const QString &framework : recipe.frameworks)
        makeFramework(bundle + u"/Contents/Frameworks"_s, framework);
    for (const QString &file : recipe.extraFiles)
        FileTesting::writeFile(bundle + u'/' + file, "fixture");
    // The entitlements go into a property list among the resources; the executable itself is the
    // same as in other fixtures.
    if (recipe.sandboxed) {
        EXPECT_NO_THROW(Platform::PropertyList::writeFile(bundle + u"/Contents/Resources/entitlements.plist"_s,
                                                          QVariantMap{{u"com.apple.security.app-sandbox"_s, true}}))
            << "cannot write the entitlements of " << bundle.toStdString();
    }
    return bundle;
}

Recipe plain(const QString &name)
{
    return preset(name, u"com.example.plain-fixture"_s);
}

Recipe chromium(const QString &name)
{
    Recipe recipe = preset(name, u"com.example.chromium-fixture"_s);
    recipe.frameworks = {u"Chromium Framework.framework"_s};
    return recipe;
}

Recipe electron(const QString &name)
{
    Recipe recipe = preset(name, u"com.example.electron-fixture"_s);
    recipe.frameworks = {u"Electron Framework.framework"_s};
    recipe.extraFiles = {u"Contents/Resources/app.asar"_s};
    return recipe;
}

// Has the same files as the Electron fixture and differs by its identifier alone.
Recipe vscodeFamily(const QString &name)
{
    Recipe recipe = electron(name);
    recipe.bundleIdentifier = u"com.example.vscode-fixture"_s;
    return recipe;
}

// Marked by two plain files instead of a framework, one beside the executable and one among the
// resources.
Recipe gecko(const QString &name)
{
    Recipe recipe = preset(name, u"org.example.gecko-fixture"_s);
    recipe.extraFiles = {u"Contents/MacOS/XUL"_s, u"Contents/Resources/omni.ja"_s};
    return recipe;
}

Recipe qt(const QString &name)
{
    Recipe recipe = preset(name, u"org.example.qt-fixture"_s);
    recipe.frameworks = {u"QtCore.framework"_s, u"QtGui.framework"_s};
    return recipe;
}

Recipe sandboxed(const QString &name)
{
    Recipe recipe = preset(name, u"com.example.sandboxed-fixture"_s);
    recipe.sandboxed = true;
    return recipe;
}

QString defaultRecordFolder(const QString &bundlePath)
{
    return bundlePath + u"/Contents/Resources/launches"_s;
}

QList<Launch> launches(const QString &recordFolder)
{
    return readRecords(recordFolder, u"*.launch"_s);
}

QList<Launch> openings(const QString &recordFolder)
{
    return readRecords(recordFolder, u"*.open"_s);
}

// Returns whatever is there after ten seconds at the latest, which may be fewer than `count`, or
// more if further programs have started; the caller has to check the size.
QList<Launch> waitForLaunches(const QString &recordFolder, qsizetype count)
{
    const QDeadlineTimer deadline(10'000);
    QList<Launch> found = launches(recordFolder);
    while (found.size() < count && !deadline.hasExpired()) {
        QThread::msleep(10);
        found = launches(recordFolder);
    }
    return found;
}

} // namespace FixtureApps
