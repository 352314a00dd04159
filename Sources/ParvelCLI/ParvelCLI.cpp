#include "ParvelCLI/ParvelCLI.h"

#include "ParvelCLI/Commands.h"
#include "ParvelCore/Builder/DockPinService.h"
#include "ParvelCore/Model/ParvelError.h"
#include "ParvelCore/Model/WorkInProgress.h"
#include "Platform/Files/FileError.h"
#include "Platform/Formats/Json.h"
#include "Platform/Formats/PropertyList.h"
#include "Platform/System/ProjectVersion.h"
#include "VantoKit/Foundation/Localization/VantoText.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace ParvelCLI {
namespace {

// The value options of every command: one set for the whole tool.
const QSet<QString> &valueOptions()
{
    static const QSet<QString> options = [] {
        QSet<QString> all;
        for (const CommandEntry &entry : commandTable())
            for (QLatin1StringView option : entry.valueOptions)
                all.insert(option);
        return all;
    }();
    return options;
}

// The place of the first argument that is the word itself, not a value option's value.
std::optional<qsizetype> optionIndex(const QString &word, const QStringList &args)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args.at(i) == word)
            return i;
        if (valueOptions().contains(args.at(i)))
            ++i; // its value, whatever it looks like, is no option
    }
    return std::nullopt;
}

// What runs the entry's command in this program.
Command operationOf(const CommandEntry &entry, const DrawingCommands *drawing)
{
    if (const Command *run = std::get_if<Command>(&entry.run))
        return *run;
    if (drawing)
        return drawing->*std::get<Command DrawingCommands::*>(entry.run);
    // Reached only when the drawing program could not be started in place of this one.
    return [word = QLatin1StringView(entry.word)](const QStringList &) { fail(drawingProgramMissing(word)); };
}

void writeTo(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

// The line a failed command ends with, in the language of the message it carries.
QString errorLine(const QString &message)
{
    return vantoText(QStringLiteral("Error: ") + message, QStringLiteral("Hata: ") + message);
}


} // namespace

QString resolvedVersionString(const QString &programPath)
{
    const QString build = QLatin1String(Platform::ProjectVersion::buildNumber);
    const QString fallback = QLatin1String(Platform::ProjectVersion::shortVersion) + QStringLiteral(" (build ") + build + u')';
    // A relative program path (a bare name found on PATH included) is taken from the current folder.
    const QString resolved = QFileInfo(QDir::current(), programPath).canonicalFilePath();
    if (resolved.isEmpty())
        return fallback;
    QDir contents = QFileInfo(resolved).absoluteDir();
    if (!contents.cdUp())
        return fallback;
    // Unbundled (the build folder, a package) there is no Info.plist: looked for before it is
    // read, as a throw costs a start more than the rest of it.
    const QString infoPath = contents.filePath(QStringLiteral("Info.plist"));
    if (!QFileInfo::exists(infoPath))
        return fallback;
    std::optional<QVariantMap> info;
    try {
        info = Platform::PropertyList::readDictionary(infoPath);
    } catch (const Platform::FileError &) {
    }
    if (!info)
        return fallback;
    const QVariant shortVersion = info->value(QStringLiteral("CFBundleShortVersionString"));
    if (shortVersion.typeId() != QMetaType::QString)
        return fallback;
    const QVariant bundleBuild = info->value(QStringLiteral("CFBundleVersion"));
    const QString buildText = bundleBuild.typeId() == QMetaType::QString ? bundleBuild.toString() : build;
    return shortVersion.toString() + QStringLiteral(" (build ") + buildText + QLatin1Char(')');
}

QString usageText(const QString &programPath)
{
    const QString version = resolvedVersionString(programPath);
    QString text = vantoText(u"Parvel — App Cloner & Multi-Instance Launcher CLI (v"_s + version + u')',
                             u"Parvel — Uygulama Klonlayıcı ve Çoklu Örnek Başlatıcı CLI (v"_s + version + u')') +
                   u"\n\n"_s + vantoText(u"Usage:"_s, u"Kullanım:"_s) + u'\n';
    // The lines themselves are what the user types: the same in every language.
    for (const CommandEntry &entry : commandTable())
        text += u"  "_s + entry.usageLine() + u'\n';
    return text + u"  parvel-cli --version\n"_s;
}

QString usage(QLatin1StringView word)
{
    const QString line = usageLine(word);
    return vantoText(u"Usage: "_s + line, u"Kullanım: "_s + line);
}

ArgumentCheck checkArguments(const CommandEntry &entry, const QStringList &args)
{
    const QString word = QLatin1StringView(entry.word);
    const QString line = entry.usageLine();
    ArgumentCheck check;
    bool mainArgumentSeen = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (entry.valueOptions.contains(arg)) {
            if (i + 1 == args.size() && !check.problem)
                check.problem = vantoText(u"The option "_s + arg + u" of "_s + word + u" needs a value. Usage: "_s + line,
                                          word + u" komutunun "_s + arg + u" seçeneği bir değer ister. Kullanım: "_s + line);
            ++i; // its value, whatever it looks like
        } else if (arg == u"--help"_s || arg == u"-h"_s) {
            check.helpAsked = true;
        } else if (arg.startsWith(u'-')) {
            if (!entry.flags.contains(arg) && !check.problem)
                check.problem = vantoText(u"Unknown option "_s + arg + u" for "_s + word + u". Usage: "_s + line,
                                          word + u" için bilinmeyen seçenek: "_s + arg + u". Kullanım: "_s + line);
        } else if (!entry.takesMainArgument || mainArgumentSeen) {
            if (!check.problem)
                check.problem = vantoText(u"Unexpected argument "_s + arg + u" for "_s + word + u". Usage: "_s + line,
                                          word + u" için beklenmeyen argüman: "_s + arg + u". Kullanım: "_s + line);
        } else {
            mainArgumentSeen = true;
        }
    }
    return check;
}

std::optional<QString> positionalArg(const QStringList &args)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (valueOptions().contains(args.at(i))) {
            ++i; // step over the option's value
            continue;
        }
        if (!args.at(i).startsWith(QLatin1Char('-')))
            return args.at(i);
    }
    return std::nullopt;
}

std::optional<QString> flagValue(const QString &option, const QStringList &args)
{
    const std::optional<qsizetype> index = optionIndex(option, args);
    if (!index || *index + 1 >= args.size())
        return std::nullopt;
    return args.at(*index + 1);
}

bool hasFlag(const QString &flag, const QStringList &args) { return optionIndex(flag, args).has_value(); }


AppearanceOverride parseAppearance(const std::optional<QString> &value)
{
    if (!value)
        return AppearanceOverride::followSystem;
    const QString lower = value->toLower();
    if (lower == QLatin1String("light"))
        return AppearanceOverride::light;
    if (lower == QLatin1String("dark"))
        return AppearanceOverride::dark;
    return AppearanceOverride::followSystem;
}

void printLine(const QString &line) { writeTo(stdout, printableText(line) + QLatin1Char('\n')); }

void printNote(const QString &line) { writeTo(stderr, printableText(line) + QLatin1Char('\n')); }

void printRawLine(const QString &line) { writeTo(stdout, line + QLatin1Char('\n')); }

void pinNewShortcuts(const QStringList &shortcutPaths, bool asked)
{
    if (DockPinService::dockState() == DockPinService::DockState::noDock) {
        // Pinning by the studio's default is quietly skipped where there is no dock.
        if (asked)
            printNote(DockPinService::noDockText(VantoLanguage::current()));
        return;
    }
    try {
        DockPinService::addBatchToDock(shortcutPaths);
    } catch (const DockPinService::WriteRefused &refused) {
        printNote(QString::fromStdString(refused.what()));
    }
}

void printJSON(const QJsonValue &payload)
{
    // Already UTF-8: a long list is written as it is, not converted there and back.
    QByteArray bytes = Json::encodePretty(payload);
    bytes += '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

void fail(const QString &message) { throw CommandFailure{message, 1}; }

QString drawingProgramMissing(QLatin1StringView commandWord)
{
    return QStringLiteral("The command '%1' needs %2 beside parvel-cli.").arg(commandWord, QLatin1StringView(graphicsProgramName));
}

int main(const QString &programPath, const QStringList &arguments, const DrawingCommands *drawing)
{
    if (arguments.isEmpty()) {
        writeTo(stdout, usageText(programPath));
        return 0;
    }
    const QString word = arguments.first();
    const QStringList args = arguments.mid(1);
    if (word == QLatin1String("--version") || word == QLatin1String("-v") || word == QLatin1String("version")) {
        printLine(QStringLiteral("parvel ") + resolvedVersionString(programPath));
        return 0;
    }
    if (word == QLatin1String("--help") || word == QLatin1String("-h") || word == QLatin1String("help")) {
        writeTo(stdout, usageText(programPath));
        return 0;
    }

    const CommandEntry *entry = findCommand(word);
    if (!entry) {
        writeTo(stderr, printableText(vantoText(u"Unknown command: "_s + word, u"Bilinmeyen komut: "_s + word)) + u'\n');
        writeTo(stdout, usageText(programPath));
        return 2;
    }
    const auto failed = [](const QString &message, int status) {
        if (!message.isEmpty())
            writeTo(stderr, printableText(errorLine(message), true) + QLatin1Char('\n'));
        return status;
    };
    const ArgumentCheck check = checkArguments(*entry, args);
    if (check.helpAsked) {
        writeTo(stdout, printableText(usage(QLatin1StringView(entry->word))) + u'\n');
        return 0;
    }
    if (check.problem)
        return failed(*check.problem, 2);
    try {
        // What killed runs left is cleared before any command; doctor does it itself and says so.
        if (word != QLatin1String("doctor"))
            WorkInProgress::removeAbandoned(openStore());
        operationOf(*entry, drawing)(args);
        return 0;
    } catch (const CommandStatus &ended) {
        return ended.status;
    } catch (const CommandFailure &failure) {
        return failed(failure.message, failure.status);
    } catch (const ParvelError &error) {
        // An engine or store error that a command lets through ends it the same way.
        return failed(error.localizedDescription(VantoLanguage::current()), 1);
    } catch (const std::exception &error) {
        return failed(QString::fromUtf8(error.what()), 1);
    }
}

} // namespace ParvelCLI
