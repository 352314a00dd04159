#include "Parvel/ViewModel/CloneStudioViewModel.h"

#include "Parvel/ViewModel/CloneFootprint.h"

#include "ParvelCore/Model/ParvelPaths.h"
#include "ParvelCore/Runtime/LaunchPlan.h"

#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

constexpr std::chrono::milliseconds telemetryInterval{5000};
constexpr int previewPixelSize = 128;
// Twice the size composed, for a screen of two device pixels per point.
constexpr int largestPreview = 2 * previewPixelSize;

QString flag(bool value) { return value ? u"true"_s : u"false"_s; }

// A real number as the key has always written it: "16.0", "0.8".
QString decimal(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u"inf"_s) && !text.contains(u"nan"_s))
        text += u".0"_s;
    return text;
}

// How every preview key of a clone begins.
QString previewKeyPrefix(const QUuid &cloneID) { return cloneID.toString(QUuid::WithoutBraces).toUpper() + u'_'; }

// Everything that changes how a row's preview looks, except the hue and the label's font.
QString previewKey(const CloneInstance &clone)
{
    const IconStyleConfig &style = clone.iconStyle;
    return previewKeyPrefix(clone.id) + QStringList{style.badgeText,
                                                    style.badgeColorHex,
                                                    iconBadgeStyleNames.name(style.badgeStyle),
                                                    iconColorFilterNames.name(style.colorFilter),
                                                    flag(style.showRing),
                                                    decimal(style.labelFontSize),
                                                    style.labelTextColorHex,
                                                    decimal(style.labelOutlineWidthPx),
                                                    style.labelOutlineColorHex,
                                                    decimal(style.labelPositionY),
                                                    style.customIconImagePath.value_or(QString()),
                                                    flag(clone.dockEffects.isEnabled)}
                                            .join(u'_');
}

CloneIDSet runningCloneIDs(const CloneRuntimeStatusMap &statuses)
{
    CloneIDSet running;
    for (auto it = statuses.cbegin(); it != statuses.cend(); ++it)
        if (it->isRunning)
            running.insert(it.key());
    return running;
}

// A look at the clones' sizes, and whether it found them as the model had them when it started.
struct MeasuredSizes {
    CloneStorageBreakdownMap breakdowns;
    CloneProfileSizeMap sizes;
    bool breakdownsChanged = false;
    bool sizesChanged = false;
};

// A refresh's statuses, the clones they say run, and how they differ from those the model had
// when it started.
struct StatusRefresh {
    CloneRuntimeStatusMap statuses;
    CloneIDSet running;
    bool changed = false;
    bool runningChanged = false;
};

QImage themeApplicationIcon()
{
    return QIcon::fromTheme(u"application-x-executable"_s).pixmap(QSize(previewPixelSize, previewPixelSize)).toImage();
}

} // namespace

StudioTask CloneStudioViewModel::refreshRuntimeStatuses(std::optional<CloneIDSet> only)
{
    const quint64 generation = ++m_statusRefreshesStarted;
    const quint64 publishedBefore = m_statusRefreshPublished;
    const auto engine = m_services.engine;
    // With thousands of clones even building and comparing the statuses stalls the window:
    // that is done on the worker, against the statuses the model has now.
    const auto work = runOnWorker(
        [engine, footprints = footprints(only), only, root = m_runtimeRoot, before = m_runtimeStatuses] {
            const QList<CloneRuntimeStatus> found = engine->runtimeStatuses(CloneFootprint::records(footprints), root);
            StatusRefresh refresh;
            if (only)
                refresh.statuses = before;
            for (qsizetype i = 0; i < footprints.size() && i < found.size(); ++i) {
                const QUuid &id = footprints.at(i).id;
                if (!only || before.contains(id) || !(found.at(i) == CloneRuntimeStatus::stopped()))
                    refresh.statuses.insert(id, found.at(i));
            }
            refresh.running = runningCloneIDs(refresh.statuses);
            refresh.changed = refresh.statuses != before;
            refresh.runningChanged = refresh.changed && refresh.running != runningCloneIDs(before);
            return refresh;
        },
        m_language);
    EngineResult<StatusRefresh> result = co_await work;
    // A refresh that started later and has published already saw a newer world.
    if (result.succeeded() && generation > m_statusRefreshPublished) {
        StatusRefresh &refresh = *result.value;
        // Compared against what another refresh replaced meanwhile: compared again here.
        if (m_statusRefreshPublished != publishedBefore) {
            refresh.changed = refresh.statuses != m_runtimeStatuses;
            refresh.runningChanged = refresh.running != m_runningCloneIDs;
        }
        m_statusRefreshPublished = generation;
        if (refresh.changed)
            publishRuntimeStatuses(std::move(refresh.statuses), std::move(refresh.running), refresh.runningChanged);
    }
    updateTelemetryTicker();
}

CloneRuntimeStatus CloneStudioViewModel::runtimeStatus(const QUuid &cloneID) const
{
    return m_runtimeStatuses.value(cloneID, CloneRuntimeStatus::stopped());
}

bool CloneStudioViewModel::isRunning(const QUuid &cloneID) const { return m_runningCloneIDs.contains(cloneID); }

// Counted after every change and status: each clone is looked up in the running ones, usually
// few, over the records themselves (footprints would be made again after every change).
int CloneStudioViewModel::runningCount() const
{
    if (m_runningCloneIDs.isEmpty())
        return 0;
    return int(std::count_if(m_clones.cbegin(), m_clones.cend(), [&](const CloneInstance &c) { return m_runningCloneIDs.contains(c.id); }));
}

StudioTask CloneStudioViewModel::refreshProfileSizes(std::optional<CloneIDSet> only)
{
    if (only)
        return refreshSomeProfileSizes(footprints(only));
    return refreshAllProfileSizes();
}

// A clone or two: measured on the worker and put in place here, where copying the maps of
// thousands of clones for them, or freeing the copies, would stall the window.
StudioTask CloneStudioViewModel::refreshSomeProfileSizes(QList<CloneFootprint> clones)
{
    const auto engine = m_services.engine;
    const auto work = runOnWorker(
        [engine, clones] {
            QList<CloneProcessCoordinator::StorageBreakdown> measured;
            for (const CloneFootprint &clone : clones)
                measured.append(engine->calculateStorageBreakdown(clone.record()));
            return measured;
        },
        m_language);
    const EngineResult<QList<CloneProcessCoordinator::StorageBreakdown>> result = co_await work;
    if (!result.succeeded())
        co_return;
    bool breakdownsChanged = false;
    bool sizesChanged = false;
    for (qsizetype i = 0; i < clones.size() && i < result.value->size(); ++i) {
        const QUuid &id = clones.at(i).id;
        const CloneProcessCoordinator::StorageBreakdown &breakdown = result.value->at(i);
        // One deleted meanwhile is not measured back.
        if (std::none_of(m_clones.cbegin(), m_clones.cend(), [&](const CloneInstance &c) { return c.id == id; }))
            continue;
        if (const auto kept = m_storageBreakdowns.constFind(id); kept == m_storageBreakdowns.constEnd() || !(*kept == breakdown)) {
            m_storageBreakdowns.insert(id, breakdown);
            breakdownsChanged = true;
        }
        if (const auto kept = m_profileSizes.constFind(id); kept == m_profileSizes.constEnd() || *kept != breakdown.profileDataBytes) {
            m_profileSizes.insert(id, breakdown.profileDataBytes);
            sizesChanged = true;
        }
    }
    if (breakdownsChanged)
        storageBreakdownsWereChanged();
    if (sizesChanged)
        emit profileSizesChanged();
}

StudioTask CloneStudioViewModel::refreshAllProfileSizes()
{
    const auto engine = m_services.engine;
    const CloneStorageBreakdownMap breakdownsBefore = m_storageBreakdowns;
    const CloneProfileSizeMap sizesBefore = m_profileSizes;
    // Both maps are made and compared on the worker: for thousands of clones, filling or
    // comparing one is a stall.
    const auto work = runOnWorker(
        [engine, footprints = footprints(), breakdowns = breakdownsBefore, sizes = sizesBefore] {
            MeasuredSizes measured;
            measured.breakdowns.reserve(footprints.size());
            measured.sizes.reserve(footprints.size());
            for (const CloneFootprint &clone : footprints) {
                const CloneProcessCoordinator::StorageBreakdown breakdown = engine->calculateStorageBreakdown(clone.record());
                measured.breakdowns.insert(clone.id, breakdown);
                measured.sizes.insert(clone.id, breakdown.profileDataBytes);
            }
            measured.breakdownsChanged = measured.breakdowns != breakdowns;
            measured.sizesChanged = measured.sizes != sizes;
            return measured;
        },
        m_language);
    EngineResult<MeasuredSizes> result = co_await work;
    if (!result.succeeded())
        co_return;
    MeasuredSizes &measured = *result.value;
    // Maps changed meanwhile (a clone deleted, another look published) are compared again here.
    if (!m_storageBreakdowns.isSharedWith(breakdownsBefore)) {
        setStorageBreakdowns(std::move(measured.breakdowns));
    } else if (measured.breakdownsChanged) {
        m_storageBreakdowns = std::move(measured.breakdowns);
        storageBreakdownsWereChanged();
    }
    if (!m_profileSizes.isSharedWith(sizesBefore)) {
        setProfileSizes(std::move(measured.sizes));
    } else if (measured.sizesChanged) {
        m_profileSizes = std::move(measured.sizes);
        emit profileSizesChanged();
    }
}

CloneProcessCoordinator::StorageBreakdown CloneStudioViewModel::storageBreakdown(const QUuid &cloneID) const
{
    return m_storageBreakdowns.value(cloneID);
}

bool CloneStudioViewModel::isBundleMissing(const QUuid &cloneID) const
{
    const auto found = m_storageBreakdowns.constFind(cloneID);
    return found != m_storageBreakdowns.constEnd() && !found->shortcutExists;
}

StudioTask CloneStudioViewModel::refreshDockPinStates(std::optional<CloneIDSet> only)
{
    const QList<CloneFootprint> footprints = this->footprints(only);
    const auto engine = m_services.engine;
    const auto work = runOnWorker(
        [engine, footprints] {
            CloneIDSet pinned;
            const DockPinService::DockState state = engine->dockState();
            if (state == DockPinService::DockState::available)
                for (const CloneFootprint &clone : footprints)
                    if (engine->isPinned(clone.record()))
                        pinned.insert(clone.id);
            return std::pair(state, pinned);
        },
        m_language);
    const EngineResult<std::pair<DockPinService::DockState, CloneIDSet>> result = co_await work;
    if (result.succeeded()) {
        setDockState(result.value->first);
        CloneIDSet pinned = result.value->second;
        if (only) {
            pinned = m_dockPinnedCloneIDs;
            for (const CloneFootprint &clone : footprints)
                if (result.value->second.contains(clone.id))
                    pinned.insert(clone.id);
                else
                    pinned.remove(clone.id);
        }
        setDockPinnedCloneIDs(std::move(pinned));
    }
}

void CloneStudioViewModel::updateTelemetryTicker()
{
    if (!m_isStudioWindowVisible || runningCount() == 0) {
        ++m_telemetryGeneration; // the running loop, if any, ends at its next turn
        m_telemetryRefreshRunning = false;
        return;
    }
    if (m_telemetryRefreshRunning)
        return;
    m_telemetryRefreshRunning = true;
    runTelemetryTicker(++m_telemetryGeneration);
}

StudioTask CloneStudioViewModel::runTelemetryTicker(quint64 generation)
{
    for (;;) {
        const QFuture<void> pause = m_services.sleeper->sleep(telemetryInterval);
        co_await pause;
        if (generation != m_telemetryGeneration)
            co_return; // cancelled meanwhile, or replaced by a newer loop
        if (!m_isStudioWindowVisible || runningCount() == 0)
            break;
        refreshRuntimeStatuses();
    }
    m_telemetryRefreshRunning = false;
}

StudioTask CloneStudioViewModel::setStudioWindowVisible(bool visible)
{
    m_isStudioWindowVisible = visible;
    if (!visible) {
        updateTelemetryTicker();
        co_return;
    }
    StudioTask refresh = refreshRuntimeStatuses();
    updateTelemetryTicker();
    co_await refresh;
}

QImage CloneStudioViewModel::previewIcon(const CloneInstance &clone)
{
    const QString key = previewKey(clone);
    if (const QImage *cached = m_iconCache.object(key))
        return *cached;
    // Read or composed on a worker: a stored preview decoded here would hold up the paint that
    // asked for it (a new clone's card, a row coming into view).
    if (!m_previewsInProgress.contains(key))
        composePreview(clone, key);
    return {};
}

StudioTask CloneStudioViewModel::composePreview(CloneInstance clone, QString key)
{
    m_previewsInProgress.insert(key);
    const auto engine = m_services.engine;
    const auto work = runOnWorker(
        [engine, clone] {
            // A preview file is used as it is, no larger than a card on a dense screen draws
            // it: what the cache holds stays bounded whatever the file holds.
            if (QFileInfo(clone.previewIconPath).isFile()) {
                QImageReader reader(clone.previewIconPath);
                if (const QSize size = reader.size(); size.width() > largestPreview || size.height() > largestPreview)
                    reader.setScaledSize(size.scaled(largestPreview, largestPreview, Qt::KeepAspectRatio));
                if (QImage stored = reader.read(); !stored.isNull())
                    return stored;
            }
            return engine->composePreviewImage(clone);
        },
        m_language);
    const EngineResult<QImage> result = co_await work;
    m_previewsInProgress.remove(key);
    if (!result.succeeded())
        co_return;
    m_iconCache.insert(key, new QImage(*result.value), result.value->sizeInBytes() / 1024 + 1);
    emit previewIconReady(clone.id);
}

QImage CloneStudioViewModel::appIcon(const InstalledApp &app)
{
    if (const QImage *cached = m_appIconCache.object(app.path))
        return *cached;
    if (!m_appIconsInProgress.contains(app.path))
        loadAppIcon(app.path);
    return themeApplicationIcon();
}

StudioTask CloneStudioViewModel::loadAppIcon(QString appPath)
{
    m_appIconsInProgress.insert(appPath);
    const auto engine = m_services.engine;
    const auto work = runOnWorker([engine, appPath] { return engine->applicationIcon(appPath); }, m_language);
    const EngineResult<std::optional<QImage>> result = co_await work;
    m_appIconsInProgress.remove(appPath);
    const bool own = result.succeeded() && *result.value && !(*result.value)->isNull();
    m_appIconCache.insert(appPath, new QImage(own ? **result.value : themeApplicationIcon()));
    emit appIconReady(appPath);
}

quint64 CloneStudioViewModel::totalRunningMemoryBytes() const
{
    quint64 total = 0;
    for (const CloneInstance &clone : m_clones) {
        const auto found = m_runtimeStatuses.constFind(clone.id);
        if (found != m_runtimeStatuses.constEnd() && found->isRunning)
            total += found->memoryBytes;
    }
    return total;
}

quint64 CloneStudioViewModel::totalStorageBytes() const
{
    quint64 total = 0;
    for (const CloneInstance &clone : m_clones)
        total += storageBreakdown(clone.id).totalBytes();
    return total;
}

CloneStudioViewModel::StripFigures CloneStudioViewModel::stripFigures() const
{
    if (!m_stripFigures)
        m_stripFigures = countStripFigures();
    return *m_stripFigures;
}

CloneStudioViewModel::StripFigures CloneStudioViewModel::countStripFigures() const
{
    std::optional<CloneKind> kind;
    if (m_selectedSection == CloneSidebarSection::appClones)
        kind = CloneKind::appInstance;
    else if (m_selectedSection == CloneSidebarSection::webApps)
        kind = CloneKind::webApp;
    StripFigures figures;
    const bool anyRunning = !m_runningCloneIDs.isEmpty();
    // Over the records themselves: a change that starts no look at the clones' files (a star,
    // an edit) makes no footprints.
    for (const CloneInstance &clone : m_clones) {
        if (kind && clone.kind != *kind)
            continue;
        ++figures.total;
        if (const auto measured = m_storageBreakdowns.constFind(clone.id); measured != m_storageBreakdowns.constEnd())
            figures.storageBytes += measured->totalBytes();
        const auto found = anyRunning ? m_runtimeStatuses.constFind(clone.id) : m_runtimeStatuses.constEnd();
        if (found != m_runtimeStatuses.constEnd() && found->isRunning) {
            ++figures.running;
            figures.memoryBytes += found->memoryBytes;
        }
    }
    return figures;
}

int CloneStudioViewModel::appCloneCount() const
{
    cloneFacts();
    return m_cloneFactTotals.appClones;
}

int CloneStudioViewModel::webAppCount() const
{
    cloneFacts();
    return m_cloneFactTotals.webApps;
}

QString CloneStudioViewModel::protectedDataHome() { return ParvelPaths::protectedAppSupportDisplayPath(); }

bool CloneStudioViewModel::isInProtectedDataHome(const QString &path)
{
    return ParvelPaths::isInsideProtectedAppSupport(path);
}

QString CloneStudioViewModel::launchCommandPreview(const CloneInstance &clone) const
{
    return CloneProcessCoordinator::shellPreviewCommand(clone.makeLaunchConfig(m_runtimeRoot), m_language, clone.shortcutBundlePath);
}

QList<CloneInstance> CloneStudioViewModel::clonesInProtectedAppSupport() const
{
    QList<CloneInstance> found;
    const QList<CloneFacts> &facts = cloneFacts();
    for (qsizetype i = 0; i < facts.size(); ++i)
        if (facts.at(i).profileGuarded)
            found.append(m_clones.at(i));
    return found;
}

int CloneStudioViewModel::protectedAppSupportCloneCount() const
{
    cloneFacts();
    return m_cloneFactTotals.profilesGuarded;
}

void CloneStudioViewModel::clearPreviewIcons(const QList<CloneInstance> &clones)
{
    // Only theirs: every row shown reading its picture back from disk would stall the window.
    QSet<QString> prefixes;
    for (const CloneInstance &clone : clones)
        prefixes.insert(previewKeyPrefix(clone.id));
    const qsizetype prefixLength = previewKeyPrefix(QUuid()).size();
    const QStringList keys = m_iconCache.keys();
    for (const QString &key : keys)
        if (prefixes.contains(key.left(prefixLength)))
            m_iconCache.remove(key);
    // Each clone's own: the cards of every other clone stay as they are painted.
    for (const CloneInstance &clone : clones)
        emit previewIconReady(clone.id);
}
