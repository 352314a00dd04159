/*
 * Derives each application's names, symbol, install path, running state and command-line tool from
 * its case, with one table row per case. The raw value is the root of the rest: its lower-case
 * form gives the bundle identifier and tool names, and the raw value itself names the bundle on
 * disk. Names are built once and kept, while installation, running state and tool paths are looked
 * up again on each call. launch and cliExecutablePath both build on installedPath, so a change to
 * its folders affects starting an application and finding its tool.
 */
#include "VantoKit/Suite/VantoSuiteApp.h"

#include "VantoKit/Foundation/Process/VantoBinaryLocator.h"
#include "VantoKit/Suite/VantoSuiteLog.h"

#include "Platform/Files/Folders.h"
#include "Platform/Processes/ApplicationLauncher.h"
#include "Platform/Processes/RunningApplications.h"
#include "Platform/System/Bundle.h"

#include <QFileInfo>

#include <array>

using namespace Qt::StringLiterals;

namespace {

// Ties a case to the identity that supplies its name. The symbol is read as Latin-1, so it has to
// stay within that range.
struct Entry {
    VantoSuiteApp::Case app;
    VantoAppIdentity::Case identity;
    const char *symbol;
};

// One row per application, in declaration order; the display name comes from the identity.
constexpr std::array<Entry, VantoSuiteApp::caseCount> kEntries{{
    {VantoSuiteApp::dravon, VantoAppIdentity::dravon, "xmark.octagon.fill"},
    {VantoSuiteApp::kilnor, VantoAppIdentity::kilnor, "memorychip.fill"},
    {VantoSuiteApp::sorrelin, VantoAppIdentity::sorrelin, "waveform.path.ecg"},
    {VantoSuiteApp::grimtholl, VantoAppIdentity::grimtholl, "lock.shield.fill"},
    {VantoSuiteApp::haskrith, VantoAppIdentity::haskrith, "network.badge.shield.half.filled"},
    {VantoSuiteApp::peltrow, VantoAppIdentity::peltrow, "safari.fill"},
    {VantoSuiteApp::dunmarrow, VantoAppIdentity::dunmarrow, "timer"},
    {VantoSuiteApp::pondrel, VantoAppIdentity::pondrel, "checklist.checked"},
    {VantoSuiteApp::zandrel, VantoAppIdentity::zandrel, "doc.text.magnifyingglass"},
    {VantoSuiteApp::brovik, VantoAppIdentity::brovik, "globe.badge.chevron.backward"},
    {VantoSuiteApp::tormeth, VantoAppIdentity::tormeth, "shippingbox.fill"},
    {VantoSuiteApp::vaskel, VantoAppIdentity::vaskel, "cylinder.split.1x2.fill"},
    {VantoSuiteApp::ordwisk, VantoAppIdentity::ordwisk, "arrow.triangle.branch"},
    {VantoSuiteApp::fennrick, VantoAppIdentity::fennrick, "photo.on.rectangle.angled"},
    {VantoSuiteApp::jastrel, VantoAppIdentity::jastrel, "externaldrive.fill"},
    {VantoSuiteApp::kovarn, VantoAppIdentity::kovarn, "clock.arrow.circlepath"},
    {VantoSuiteApp::lithmere, VantoAppIdentity::lithmere, "doc.on.clipboard.fill"},
    {VantoSuiteApp::quarrow, VantoAppIdentity::quarrow, "point.3.connected.trianglepath.dotted"},
    {VantoSuiteApp::bindlemor, VantoAppIdentity::bindlemor, "dot.radiowaves.left.and.right"},
    {VantoSuiteApp::stavren, VantoAppIdentity::stavren, "battery.100.bolt"},
    {VantoSuiteApp::nethrin, VantoAppIdentity::nethrin, "server.rack"},
    {VantoSuiteApp::yorvane, VantoAppIdentity::yorvane, "list.bullet.rectangle.fill"},
    {VantoSuiteApp::cragmell, VantoAppIdentity::cragmell, "rectangle.split.3x1.fill"},
    {VantoSuiteApp::paskrel, VantoAppIdentity::paskrel, "camera.viewfinder"},
    {VantoSuiteApp::welkrath, VantoAppIdentity::welkrath, "sparkles"},
    {VantoSuiteApp::droverth, VantoAppIdentity::droverth, "antenna.radiowaves.left.and.right"},
    {VantoSuiteApp::tessmark, VantoAppIdentity::tessmark, "info.circle.fill"},
    {VantoSuiteApp::umbrith, VantoAppIdentity::umbrith, "sun.max.fill"},
    {VantoSuiteApp::pellory, VantoAppIdentity::pellory, "music.note.list"},
    {VantoSuiteApp::murlow, VantoAppIdentity::murlow, "film.stack.fill"},
    {VantoSuiteApp::corvath, VantoAppIdentity::corvath, "slider.horizontal.3"},
    {VantoSuiteApp::thessin, VantoAppIdentity::thessin, "brain.head.profile"},
    {VantoSuiteApp::farrowin, VantoAppIdentity::farrowin, "keyboard.fill"},
    {VantoSuiteApp::glennock, VantoAppIdentity::glennock, "wifi"},
    {VantoSuiteApp::rasktor, VantoAppIdentity::rasktor, "printer.fill"},
    {VantoSuiteApp::hovrel, VantoAppIdentity::hovrel, "fan.fill"},
    {VantoSuiteApp::mordwick, VantoAppIdentity::mordwick, "lock.rectangle.stack.fill"},
    {VantoSuiteApp::selvarn, VantoAppIdentity::selvarn, "gauge.with.dots.needle.67percent"},
    {VantoSuiteApp::trudmere, VantoAppIdentity::trudmere, "terminal.fill"},
    {VantoSuiteApp::cadrenne, VantoAppIdentity::cadrenne, "play.rectangle.fill"},
    {VantoSuiteApp::flintrel, VantoAppIdentity::flintrel, "photo.fill"},
    {VantoSuiteApp::gorvish, VantoAppIdentity::gorvish, "record.circle"},
    {VantoSuiteApp::aubrel, VantoAppIdentity::aubrel, "antenna.radiowaves.left.and.right.circle.fill"},
    {VantoSuiteApp::tamsock, VantoAppIdentity::tamsock, "waveform"},
    {VantoSuiteApp::vireth, VantoAppIdentity::vireth, "captions.bubble.fill"},
    {VantoSuiteApp::lorrow, VantoAppIdentity::lorrow, "books.vertical.fill"},
    {VantoSuiteApp::bexlan, VantoAppIdentity::bexlan, "tv.fill"},
    {VantoSuiteApp::simbrel, VantoAppIdentity::simbrel, "pianokeys"},
    {VantoSuiteApp::dathrune, VantoAppIdentity::dathrune, "paintpalette.fill"},
    {VantoSuiteApp::wendrick, VantoAppIdentity::wendrick, "mic.fill"},
}};

// Uses the case's number as the row index: kilnor is 1 and must be the second row. A row out of
// place would hand out another application's symbol, and raising caseCount without adding a row
// would leave a last row with a null symbol.
const Entry &entry(VantoSuiteApp::Case app) { return kEntries[app]; }

// The identity's raw identifier with its first letter upper-cased.
const std::array<QString, VantoSuiteApp::caseCount> &rawValues()
{
    // Built on the first call, which the language makes thread-safe for a local static; later
    // calls only return the reference.
    static const std::array<QString, VantoSuiteApp::caseCount> values = [] {
        std::array<QString, VantoSuiteApp::caseCount> result;
        for (const Entry &row : kEntries) {
            const QString identifier = VantoAppIdentity(row.identity).rawValue();
            // "kilnor" becomes "K" + "ilnor". The slot is chosen by the row's case, not by its
            // position in the table.
            result[row.app] = identifier.left(1).toUpper() + identifier.mid(1);
        }
        return result;
    }();
    return values;
}

// Returns the first process that matches in either way. Each process is tested by identifier and
// then by name before the next one is looked at, so the order of the process list decides between
// several matches.
std::optional<Platform::RunningApplication> runningInstance(VantoSuiteApp app)
{
    const QString identifier = app.bundleIdentifier();
    const QString name = app.rawValue();
    for (const Platform::RunningApplication &running :
         Platform::RunningApplications::all()) {
        // Processes may come without an identifier or a name, and an empty one is skipped. Case is
        // ignored because the identifier built here is all lower case, while a bundle may spell
        // its own differently.
        if (!running.bundleIdentifier.isEmpty() && running.bundleIdentifier.compare(identifier, Qt::CaseInsensitive) == 0)
            return running;
        if (!running.name.isEmpty() && running.name.compare(name, Qt::CaseInsensitive) == 0)
            return running;
    }
    return std::nullopt;
}

// The file test is needed beside the permission: a folder usually carries the execute bit too and
// would otherwise pass for a tool. A link to an executable file counts.
bool isExecutableFile(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

} // namespace

QList<VantoSuiteApp> VantoSuiteApp::allCases()
{
    QList<VantoSuiteApp> result;
    result.reserve(caseCount);
    for (const Entry &row : kEntries)
        result.append(row.app);
    return result;
}

QString VantoSuiteApp::rawValue() const { return rawValues()[m_case]; }

std::optional<VantoSuiteApp> VantoSuiteApp::fromRawValue(const QString &text)
{
    // Compares with the built names exactly as they are, so "Kilnor" is found and "kilnor" is not.
    for (const Entry &row : kEntries)
        if (rawValues()[row.app] == text)
            return VantoSuiteApp(row.app);
    return std::nullopt;
}

QString VantoSuiteApp::lowercaseIdentifier() const { return rawValue().toLower(); }

QString VantoSuiteApp::bundleIdentifier() const { return u"com.tavenmoor."_s + lowercaseIdentifier(); }

QString VantoSuiteApp::symbolName() const { return QString::fromLatin1(entry(m_case).symbol); }

std::optional<QString> VantoSuiteApp::installedPath() const
{
    const QString bundleName = rawValue() + u".app"_s;
    // The user's own folder comes first, so a personal copy wins over one installed for everybody.
    for (const QString &candidate : {Platform::homeDirectory() + u"/Applications/"_s + bundleName,
                                     u"/Applications/"_s + bundleName}) {
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    return std::nullopt;
}

bool VantoSuiteApp::isRunning() const { return runningInstance(*this).has_value(); }

bool VantoSuiteApp::launch() const
{
    // Running is checked before installed, so an instance started from some other folder is still
    // brought forward, although installedPath would find nothing for it.
    if (const std::optional<Platform::RunningApplication> running = runningInstance(*this)) {
        Platform::RunningApplications::activate(*running);
        return true;
    }
    const std::optional<QString> bundle = installedPath();
    if (!bundle)
        return false;
    try {
        Platform::ApplicationLauncher::openAsNewInstance(*bundle);
    } catch (const Platform::ApplicationLaunchError &error) {
        // The caller has been told the start is under way; the log keeps why it was not.
        VantoSuiteLog::logger().warn(error.message(), u"suite"_s);
    }
    return true;
}

QStringList VantoSuiteApp::cliBinaryNames() const
{
    const QString name = lowercaseIdentifier();
    // The order is a preference, since cliExecutablePath takes the first name that fits. kilnor
    // gives "kilnor-cli", then "kilnor"; brovik has the plain name first, and nethrin tries a name
    // of its own before the usual two.
    switch (m_case) {
    case nethrin: return {u"ndig"_s, name + u"-cli"_s, name};
    case brovik: return {name, name + u"-cli"_s};
    default: return {name + u"-cli"_s, name};
    }
}

std::optional<QString> VantoSuiteApp::cliExecutablePath(const QStringList &extraSearchDirectories) const
{
    QStringList folders = extraSearchDirectories;
    // The bundle's three folders join the search only when the application is installed. They come
    // after the caller's folders, so a caller can put another build of the tool in front.
    if (const std::optional<QString> bundle = installedPath())
        folders << *bundle + u"/Contents/MacOS"_s << *bundle + u"/Contents/Helpers"_s
                << *bundle + u"/Contents/Resources/bin"_s;
    folders << Platform::homeDirectory() + u"/.local/bin"_s;

    const QStringList names = cliBinaryNames();
    // Folders are the outer loop, so an earlier folder outweighs a better name: "kilnor" in an
    // extra folder is taken before "kilnor-cli" in ~/.local/bin.
    for (const QString &folder : std::as_const(folders))
        for (const QString &name : names)
            if (const QString candidate = folder + u'/' + name; isExecutableFile(candidate))
                return candidate;
    // The locator is asked only when no folder had the tool, again in the order of the names.
    const Platform::Bundle mainBundle = Platform::Bundle::main();
    for (const QString &name : names)
        if (std::optional<QString> found = VantoBinaryLocator::locate(name, mainBundle))
            return found;
    return std::nullopt;
}

VantoSuiteApp VantoSuiteApp::fromJson(const QJsonValue &value, const QString &context)
{
    // The context opens the error text so that the reader can tell which field was wrong: with
    // "app" and the number 3 it reads "app: expected text".
    const QString where = context.isEmpty() ? u"value"_s : context;
    if (!value.isString())
        throw Json::DecodeError(where + u": expected text"_s);
    if (const std::optional<VantoSuiteApp> app = fromRawValue(value.toString()))
        return *app;
    throw Json::DecodeError(u"%1: unexpected value '%2'"_s.arg(where, value.toString()));
}
