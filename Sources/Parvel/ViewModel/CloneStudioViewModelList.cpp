#include "Parvel/ViewModel/CloneStudioViewModel.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// The search text: trimmed of white space and line breaks, lower-cased.
QString searchText(const QString &query)
{
    return query.trimmed().toLower();
}

bool matches(const CloneInstance &clone, const QString &search)
{
    const auto has = [&](const QString &field) { return field.toLower().contains(search); };
    return has(clone.name) || has(clone.sourceAppName) || has(clone.notes) || (clone.webURL && has(*clone.webURL)) ||
           has(clone.iconStyle.badgeText) || has(isolationStrategyNames.name(clone.strategy));
}

bool inSection(const CloneInstance &clone, CloneSidebarSection section, const CloneStudioViewModel &model)
{
    switch (section) {
    case CloneSidebarSection::appClones: return clone.kind == CloneKind::appInstance;
    case CloneSidebarSection::webApps: return clone.kind == CloneKind::webApp;
    case CloneSidebarSection::runningNow: return model.isRunning(clone.id);
    case CloneSidebarSection::allClones:
    case CloneSidebarSection::groups:
    case CloneSidebarSection::installedApps: return true;
    }
    return true;
}

} // namespace

QList<CloneInstance> CloneStudioViewModel::filteredClones() const
{
    if (m_filteredClones)
        return *m_filteredClones;
    const QString search = searchText(m_searchQuery);
    QList<CloneInstance> found;
    found.reserve(m_clones.size());
    for (const CloneInstance &clone : m_clones)
        if (inSection(clone, m_selectedSection, *this) && (search.isEmpty() || matches(clone, search)))
            found.append(clone);
    m_filteredClones = sortClones(std::move(found));
    return *m_filteredClones;
}

QList<CloneInstance> CloneStudioViewModel::sortClones(QList<CloneInstance> clones) const
{
    ::sortClones(clones, m_sortOrder,
                 {[this](const QUuid &id) { return isRunning(id); },
                  [this](const QUuid &id) { return storageBreakdown(id).totalBytes(); }});
    return clones;
}

QList<InstalledMacApp> CloneStudioViewModel::filteredInstalledApps() const
{
    const QString search = searchText(m_searchQuery);
    if (search.isEmpty())
        return m_installedApps;
    QList<InstalledMacApp> found;
    for (const InstalledMacApp &app : m_installedApps)
        if (app.name.toLower().contains(search) || app.bundleIdentifier.toLower().contains(search) ||
            detectedAppEngineNames.name(app.engine).toLower().contains(search))
            found.append(app);
    return found;
}

std::optional<CloneInstance> CloneStudioViewModel::selectedClone() const
{
    if (m_selectedCloneID.isNull())
        return std::nullopt;
    for (const CloneInstance &clone : m_clones)
        if (clone.id == m_selectedCloneID)
            return clone;
    return std::nullopt;
}

QString CloneStudioViewModel::deepLinkURL(const CloneInstance &clone) const { return deepLinkURL(clone, m_clones); }

QString CloneStudioViewModel::deepLinkURL(const CloneInstance &clone, const QList<CloneInstance> &clones)
{
    const QString prefix = u"parvel://launch/"_s;
    // A link by name launches the first clone of that name: another clone named alike (in any
    // case) gets the link by id. Text with a lone surrogate has no UTF-8 form to encode.
    const bool nameIsShared = std::any_of(clones.cbegin(), clones.cend(), [&](const CloneInstance &other) {
        return other.id != clone.id && other.name.compare(clone.name, Qt::CaseInsensitive) == 0;
    });
    if (nameIsShared || !clone.name.isValidUtf16())
        return prefix + Json::formatUuid(clone.id);
    // The characters a URL path allows stay as they are.
    return prefix + QString::fromLatin1(QUrl::toPercentEncoding(clone.name, "!$&'()*+,/:;=@"));
}
