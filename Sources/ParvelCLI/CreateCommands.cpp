#include "ParvelCLI/Commands.h"
#include "ParvelCLI/ParvelCLI.h"
#include "ParvelCLI/ProgressLine.h"

#include "ParvelCore/Builder/CloneBundleBuilder.h"
#include "ParvelCore/Model/IsolationStrategy.h"
#include "ParvelCore/Model/ParvelError.h"
#include "ParvelCore/Model/ParvelPaths.h"
#include "ParvelCore/Model/ParvelStore.h"
#include "ParvelCore/Model/WorkInProgress.h"
#include "Platform/Desktop/DesktopApplications.h"
#include "Platform/Formats/Json.h"
#include "Platform/Processes/ChildProcess.h"
#include "Platform/Processes/Processes.h"
#include "Platform/System/Bundle.h"
#include "VantoKit/Foundation/Localization/VantoText.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QUrl>

#include <memory>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

// create and create-web: one to ten clones of one application or web address per run.
namespace ParvelCLI {
namespace {

// A decimal integer with an optional sign, held to 1 … 10; anything else is one copy.
int copyCount(const std::optional<QString> &value)
{
    const QString text = value.value_or(u"1"_s);
    static const QRegularExpression integer(u"^[+-]?[0-9]+$"_s);
    bool fits = false;
    const qlonglong count = integer.match(text).hasMatch() ? text.toLongLong(&fits) : 0;
    return fits ? int(std::clamp<qlonglong>(count, 1, 10)) : 1;
}

IsolationStrategy strategyFromWord(const std::optional<QString> &word)
{
    const QString lower = word.value_or(QString()).toLower();
    if (lower == u"chromium"_s)
        return IsolationStrategy::chromiumProfile;
    if (lower == u"electron"_s)
        return IsolationStrategy::electronProfile;
    if (lower == u"gecko"_s || lower == u"firefox"_s)
        return IsolationStrategy::geckoProfile;
    if (lower == u"home"_s)
        return IsolationStrategy::homeOverride;
    if (lower == u"system"_s || lower == u"open"_s)
        return IsolationStrategy::systemLaunch;
    if (lower == u"apfs"_s)
        return IsolationStrategy::apfsBundleClone;
    return IsolationStrategy::autoDetect;
}

// A folder named on the command line, relative to the current folder when relative.
QString folderArgument(const QString &text)
{
    return QDir::cleanPath(QDir::current().absoluteFilePath(text));
}

// One icon being drawn by parvel-cli-graphics, which hands back the icon file's bytes and
// writes nothing itself. One that nobody waited for by its last copy's end (the assembly
// failed, or it was started for a request that never came) is ended at once.
class IconDrawingProgram {
public:
    IconDrawingProgram(const CloneIconRequest &request, QLatin1StringView commandWord)
        : m_request(request)
    {
        const QString program = QFileInfo(Platform::Bundle::executablePathOfProcess())
                                    .absoluteDir()
                                    .filePath(QLatin1String(graphicsProgramName));
        // The process it checks it still belongs to: a run killed before the drawing started
        // leaves none behind.
        const QStringList arguments{QLatin1String(iconDrawingArgument), QString::number(Platform::currentProcessID()),
                                    QString::fromUtf8(Json::encodeCompact(request.toJson()))};
        try {
            m_child.emplace(program, arguments,
                            Platform::ChildProcess::Options{.workingDirectory = std::nullopt,
                                                            .environment = Platform::largePagesEnvironment()});
        } catch (const Platform::ChildStartError &) {
            fail(drawingProgramMissing(commandWord));
        }
    }
    ~IconDrawingProgram()
    {
        if (!m_status) {
            m_child->killGroup();
            m_child->reap();
        }
    }
    IconDrawingProgram(const IconDrawingProgram &) = delete;
    IconDrawingProgram &operator=(const IconDrawingProgram &) = delete;

    const CloneIconRequest &request() const { return m_request; }

    // Writes the icon where the request asks, once. Throws the drawing's message when it
    // failed; a drawing program that ended without one (killed, crashed) is named.
    void writeIcon(const CloneIconRequest &request)
    {
        if (waitForEnd() == 0 && !m_icon.isEmpty()) {
            if (!m_written)
                writeCloneIconFiles(m_icon, request.icnsPath, request.previewPNGPath);
            m_written = true;
            return;
        }
        const QString said = QString::fromUtf8(m_said).trimmed();
        if (!said.isEmpty())
            fail(said);
        throw ParvelError::iconGenerationFailed(QLatin1String(graphicsProgramName));
    }

private:
    int waitForEnd()
    {
        if (!m_status) {
            while (!m_child->outputClosed())
                m_child->readOutput(1000, [this](Platform::ChildProcess::Stream stream, QByteArrayView bytes) {
                    (stream == Platform::ChildProcess::Stream::error ? m_said : m_icon) += bytes;
                });
            m_status = m_child->reap();
        }
        return *m_status;
    }

    CloneIconRequest m_request;
    std::optional<Platform::ChildProcess> m_child;
    std::optional<int> m_status;
    bool m_written = false;
    QByteArray m_icon;
    QByteArray m_said;
};

CloneBundleBuilder::IconDrawer &ownDrawer()
{
    static CloneBundleBuilder::IconDrawer drawer;
    return drawer;
}

// Draws in parvel-cli-graphics. A drawing started early (of what the creation is expected to
// ask for) is taken by the first request that draws the same picture; any other request
// starts its own.
CloneBundleBuilder::IconDrawer drawIconsInDrawingProgram(QLatin1StringView commandWord,
                                                         std::shared_ptr<IconDrawingProgram> early = nullptr)
{
    if (ownDrawer())
        return ownDrawer();
    const auto waiting = std::make_shared<std::shared_ptr<IconDrawingProgram>>(std::move(early));
    return [commandWord, waiting](const CloneIconRequest &request) -> CloneBundleBuilder::IconDrawing {
        std::shared_ptr<IconDrawingProgram> drawing;
        if (*waiting && (*waiting)->request().drawsAsIn(request))
            drawing = std::exchange(*waiting, nullptr);
        else
            drawing = std::make_shared<IconDrawingProgram>(request, commandWord);
        return [drawing, request] { drawing->writeIcon(request); };
    };
}

IconStyleConfig iconStyle(const QString &badge, const QString &colour)
{
    IconStyleConfig style = IconStyleConfig::cloneDefault();
    style.badgeText = badge;
    style.badgeColorHex = colour;
    return style;
}

void runCreate(CloneKind kind, const QStringList &args)
{
    const bool web = kind == CloneKind::webApp;
    const bool json = hasFlag(u"--json"_s, args);
    const auto mainArgument = positionalArg(args);
    if (!mainArgument)
        fail(usage(web ? "create-web"_L1 : "create"_L1));

    ParvelStore store = openStore();
    const ParvelSettings settings = store.loadSettings();
    const int count = copyCount(flagValue(u"--count"_s, args));
    const auto nameOption = flagValue(u"--name"_s, args);
    QString baseName;
    if (web) {
        baseName = nameOption.value_or(QUrl(*mainArgument).host());
        if (baseName.isEmpty())
            baseName = u"Web App"_s;
    } else {
        baseName = nameOption.value_or(QFileInfo(QDir::cleanPath(*mainArgument)).completeBaseName());
    }
    const auto badge = flagValue(u"--badge"_s, args);
    const auto colour = flagValue(u"--color"_s, args);
    const QString output = folderArgument(flagValue(u"--output"_s, args).value_or(settings.defaultOutputDirectoryPath));
    const auto dataDir = flagValue(u"--data-dir"_s, args);
    const bool addToDock = !hasFlag(u"--no-dock"_s, args) && (hasFlag(u"--add-to-dock"_s, args) || settings.defaultAddToDock);

    CloneCreateSpec request;
    request.kind = kind;
    request.outputDirectory = output;
    request.appearance = parseAppearance(flagValue(u"--appearance"_s, args));
    request.eraseDataOnExit = hasFlag(u"--erase-on-exit"_s, args);
    request.addToDock = addToDock;
    request.reservedShortcutPaths = storedShortcutPaths(store);
    if (web) {
        request.webURL = *mainArgument;
        request.strategy = IsolationStrategy::autoDetect;
    } else {
        // Kept absolute, so the shortcut finds the application from wherever it starts. A
        // desktop entry is named by its path or its id.
        request.sourceAppPath = QDir::isRelativePath(*mainArgument) ? folderArgument(*mainArgument) : *mainArgument;
        if (Platform::DesktopApplications::isEntryPath(*mainArgument))
            request.sourceAppPath = Platform::DesktopApplications::locate(*mainArgument).value_or(request.sourceAppPath);
        request.strategy = strategyFromWord(flagValue(u"--strategy"_s, args));
        request.autoRestartOnExit = hasFlag(u"--auto-restart"_s, args);
        request.keepDockProxy = !hasFlag(u"--no-dock-proxy"_s, args);
    }

    // The name, label, colour and profile folder of copy i.
    const auto describeCopy = [&](int i) {
        const QString badgeText = badge ? (count > 1 ? *badge + QString::number(i + 1) : *badge)
                                        : QString::number(web ? i + 1 : i + 2);
        if (count == 1)
            request.name = web ? baseName : nameOption.value_or(vantoText(baseName + u" Clone"_s, baseName + u" Klonu"_s));
        else
            request.name = baseName + u" — "_s + badgeText;
        const QStringList &palette = IconStyleConfig::presetPaletteHexes();
        request.iconStyle = iconStyle(badgeText, colour.value_or(palette.at(i % palette.size())));
        // Several copies share the given folder as a root: their own sub-folders are derived.
        if (dataDir) {
            request.customProfileDirectory = count > 1 ? folderArgument(*dataDir) + u'/' + ParvelPaths::sanitizeFileName(request.name)
                                                    : folderArgument(*dataDir);
            request.customProfileDirectoryIsDerived = count > 1;
        }
    };

    const QLatin1StringView commandWord = web ? "create-web"_L1 : "create"_L1;
    // One copy's icon is drawn from the start: the drawing program's own start and the picture's
    // decoding then run beside the claims' waits on the disk as well as the copy.
    std::shared_ptr<IconDrawingProgram> early;
    if (count == 1 && !ownDrawer() && !Platform::DesktopApplications::isEntryPath(request.sourceAppPath)) {
        describeCopy(0);
        early = std::make_shared<IconDrawingProgram>(CloneBundleBuilder::iconRequestFor(request), commandWord);
    }
    const CloneBundleBuilder::IconDrawer drawIcon = drawIconsInDrawingProgram(commandWord, std::move(early));
    QList<CloneInstance> created;
    // Until the store holds them, what the clones made is taken back when the run fails (the
    // store's lock refused, a later copy failed): nothing is left for the next run to find.
    auto discard = qScopeGuard([&created] {
        for (const CloneInstance &clone : std::as_const(created))
            CloneBundleBuilder::discardUnstored(clone);
    });
    for (int i = 0; i < count; ++i) {
        describeCopy(i);
        // A failure ends the batch, and takes back what earlier copies built.
        ProgressLine progress(u"Copying"_s, json);
        created.append(CloneBundleBuilder::createClone(request, store.profilesDirectory(), store.runtimeDirectory(),
                                                       store.thumbnailsDirectory(), std::nullopt, progress.progress(),
                                                       drawIcon));
    }

    store.updateClones([&created](QList<CloneInstance> &clones) { clones = created + clones; }, VantoLanguage::current());
    discard.dismiss();
    for (const CloneInstance &clone : std::as_const(created))
        WorkInProgress::releaseClone(clone.id);
    // Pinned once stored, so a refused store pins nothing.
    if (addToDock && !created.isEmpty()) {
        QStringList shortcuts;
        for (const CloneInstance &clone : created)
            shortcuts.append(clone.shortcutBundlePath);
        pinNewShortcuts(shortcuts, hasFlag(u"--add-to-dock"_s, args));
    }
    postDataChanged();

    if (json) {
        QJsonArray records;
        for (const CloneInstance &clone : created)
            records.append(clone.toJson());
        const QString summary = web ? u"Created %1 for %2"_s.arg(counted(created.size(), u"isolated web app"_s, u"isolated web apps"_s),
                                                                  *mainArgument)
                                    : u"Created %1 of %2"_s.arg(counted(created.size(), u"app clone"_s, u"app clones"_s), baseName);
        printJSON(QJsonObject{{u"created"_s, records}, {u"summary"_s, summary}});
        return;
    }
    for (const CloneInstance &clone : created) {
        if (web)
            printLine(u"Created Web App: "_s + clone.name + u" → "_s + clone.shortcutBundlePath);
        else
            printLine(u"Created: "_s + clone.name + u" → "_s + clone.shortcutBundlePath + u" ["_s +
                      title(clone.strategy, VantoLanguage::en) + u']');
    }
}

} // namespace

bool createsSeveral(const QStringList &commandArguments) { return copyCount(flagValue(u"--count"_s, commandArguments)) > 1; }

void drawIconsInThisProcess(CloneBundleBuilder::IconDrawer drawer) { ownDrawer() = std::move(drawer); }

void runCreateApp(const QStringList &args) { runCreate(CloneKind::appInstance, args); }
void runCreateWeb(const QStringList &args) { runCreate(CloneKind::webApp, args); }

} // namespace ParvelCLI
