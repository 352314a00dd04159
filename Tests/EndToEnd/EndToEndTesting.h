#pragma once

#include "ParvelCore/Builder/CloneBundleBuilder.h"
#include "ParvelCore/Builder/CloneCreateSpec.h"
#include "ParvelCore/Model/CloneInstance.h"
#include "ParvelCore/Model/ParvelStore.h"
#include "ParvelCore/Model/WorkInProgress.h"
#include "ParvelCore/Model/ParvelPaths.h"
#include "Platform/System/Bundle.h"
#include "Platform/Formats/Json.h"
#include "Support/Programs.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <chrono>

// Runs of the built programs and checks of what they leave on disk.
namespace EndToEnd {

// Real programs take their time to start and end on a busy machine: polls until `condition`
// holds or `limit` has passed.
template <class Condition>
bool within(std::chrono::seconds limit, Condition condition)
{
    const QDeadlineTimer deadline(limit);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(100);
    }
    return true;
}

inline VantoProcessResult cli(const QStringList &arguments)
{
    return TestPrograms::run(QStringLiteral("parvel-cli"), arguments);
}

inline QJsonObject jsonOf(const VantoProcessResult &result)
{
    return QJsonDocument::fromJson(result.standardOutput).object();
}

// The clone's row of `list --json`; empty when it is not listed.
inline QJsonObject listedRow(const QUuid &id)
{
    for (const QJsonValue &row : jsonOf(cli({QStringLiteral("list"), QStringLiteral("--json")})).value(QStringLiteral("clones")).toArray())
        if (QUuid(row.toObject().value(QStringLiteral("id")).toString()) == id)
            return row.toObject();
    return {};
}

inline QString storeFile() { return ParvelPaths::appSupportRoot() + QStringLiteral("/clones.json"); }

// The clones of clones.json, decoded strictly: throws Json::DecodeError when the file is
// not a whole, valid list. A missing file is an empty list.
inline QList<CloneInstance> strictlyDecodedClones()
{
    QFile file(storeFile());
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw Json::DecodeError(QStringLiteral("unreadable store"));
    return Json::records<CloneInstance>(Json::parse(file.readAll()), &CloneInstance::fromJson);
}

// A shortcut that a launcher can run: Info.plist naming an executable that is there, and a
// clone-config.json that decodes.
inline bool shortcutIsComplete(const QString &bundlePath)
{
    const std::optional<Platform::Bundle> bundle = Platform::Bundle::open(bundlePath);
    if (!bundle || bundle->executablePath().isEmpty() || !QFileInfo(bundle->executablePath()).isExecutable())
        return false;
    QFile config(bundlePath + QStringLiteral("/Contents/Resources/clone-config.json"));
    if (!config.open(QIODevice::ReadOnly))
        return false;
    try {
        Json::Reader::of(Json::parse(config.readAll()));
        return true;
    } catch (const Json::DecodeError &) {
        return false;
    }
}

// Made and stored the way the wizard makes a clone: the engine builds it from the source, the
// store keeps it, and only then is it no longer work in progress.
inline CloneInstance createAsTheWizardDoes(CloneCreateSpec request)
{
    ParvelStore store(ParvelPaths::appSupportRoot());
    request.outputDirectory = QDir::home().filePath(QStringLiteral("Applications/Parvel Apps"));
    const CloneInstance clone = CloneBundleBuilder::createClone(request, store.profilesDirectory(), store.runtimeDirectory(),
                                                                store.thumbnailsDirectory(), TestPrograms::path(QStringLiteral("parvel-launcher")));
    store.updateClones([&clone](QList<CloneInstance> &clones) { clones.prepend(clone); }, VantoLanguage::en);
    WorkInProgress::releaseClone(clone.id);
    return clone;
}

// An application clone of `source` made so, without a menu entry.
inline CloneInstance createAsTheWizardDoes(const QString &source, const QString &name, IsolationStrategy strategy,
                                           const QStringList &arguments = {})
{
    CloneCreateSpec request;
    request.kind = CloneKind::appInstance;
    request.name = name;
    request.sourceAppPath = source;
    request.strategy = strategy;
    request.customArguments = arguments;
    request.withDesktopEntry = false;
    return createAsTheWizardDoes(request);
}

} // namespace EndToEnd
