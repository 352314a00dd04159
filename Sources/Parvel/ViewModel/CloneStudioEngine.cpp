#include "Parvel/ViewModel/CloneStudioEngine.h"

#include "ParvelCore/Builder/CloneIconComposer.h"
#include "ParvelCore/Model/ParvelError.h"
#include "ParvelCore/Runtime/RuntimeRecords.h"
#include "VantoKit/Foundation/Localization/VantoText.h"

using namespace Qt::StringLiterals;

CloneStudioEngine::CloneStudioEngine(QString dockDomain)
    : m_dockDomain(std::move(dockDomain))
{
}

QList<CloneRuntimeStatus> CloneStudioEngine::runtimeStatuses(const QList<CloneInstance> &clones,
                                                             const QString &runtimeRoot) const
{
    return CloneProcessCoordinator::runtimeStatuses(clones, runtimeRoot);
}

CloneProcessCoordinator::LaunchOutcome CloneStudioEngine::launchOrFocus(const CloneInstance &clone,
                                                                        const QString &runtimeRoot) const
{
    return CloneProcessCoordinator::launchOrFocus(clone, runtimeRoot);
}

bool CloneStudioEngine::stopClone(const CloneInstance &clone, bool force, const QString &runtimeRoot) const
{
    return CloneProcessCoordinator::stopClone(clone, force, runtimeRoot).stopped;
}

CloneProcessCoordinator::StorageBreakdown CloneStudioEngine::calculateStorageBreakdown(const CloneInstance &clone) const
{
    return CloneProcessCoordinator::calculateStorageBreakdown(clone);
}

bool CloneStudioEngine::isPinned(const CloneInstance &clone) const
{
    return DockPinService::isPinned(clone.shortcutBundlePath, clone.shortcutBundleIdentifier, m_dockDomain);
}

bool CloneStudioEngine::addToDock(const CloneInstance &clone) const
{
    return DockPinService::addToDock(clone.shortcutBundlePath, clone.name, clone.shortcutBundleIdentifier, true,
                                     m_dockDomain);
}

bool CloneStudioEngine::removeFromDock(const CloneInstance &clone) const
{
    return DockPinService::removeFromDock(clone.shortcutBundlePath, clone.shortcutBundleIdentifier, true, m_dockDomain);
}

QImage CloneStudioEngine::composePreviewImage(const CloneInstance &clone) const
{
    const std::optional<QString> sourceAppPath =
        clone.kind == CloneKind::appInstance ? std::optional<QString>(clone.sourceAppPath) : std::nullopt;
    return CloneIconComposer::composePreviewImage(clone.kind, sourceAppPath, clone.name, clone.webURL, clone.iconStyle,
                                                  DockEffectSettings::defaultSettings(), 0, 128);
}

std::optional<QImage> CloneStudioEngine::applicationIcon(const QString &appPath) const
{
    return CloneIconComposer::applicationIcon(appPath);
}

QString CloneStudioEngine::describe(std::exception_ptr error, VantoLanguage language)
{
    try {
        std::rethrow_exception(error);
    } catch (const ParvelError &parvelError) {
        return parvelError.localizedDescription(language);
    } catch (const std::exception &exception) {
        return QString::fromUtf8(exception.what());
    } catch (...) {
        return vantoText(u"An unexpected error occurred."_s, u"Beklenmeyen bir hata oluştu."_s, language);
    }
}
