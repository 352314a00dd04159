/*
 * Turns the user's changes to favorites and workspace groups into edits queued on m_saveQueue.
 * Each edit carries an id or a finished value instead of a reference into the shown list, so it
 * can be applied to whichever list the queue hands it.
 */
#include "Parvel/ViewModel/CloneStudioViewModel.h"

using namespace Qt::StringLiterals;

void CloneStudioViewModel::toggleFavorite(const CloneInstance &clone)
{
    // The mark is read from the shown list, not from the argument, which may be an older copy. An
    // id that is not in the list saves nothing and shows no toast.
    for (const CloneInstance &shown : std::as_const(m_clones)) {
        if (shown.id != clone.id)
            continue;
        // The mark the user saw, turned over: the same result however often it is applied.
        const bool favorite = !shown.isFavorite;
        m_saveQueue.changeClones([id = clone.id, favorite](QList<CloneInstance> &clones) {
            for (CloneInstance &stored : clones)
                if (stored.id == id)
                    stored.isFavorite = favorite;
        });
        showToast(favorite ? text(u"Pinned \""_s + clone.name + u"\" to favorites"_s,
                                  u"\""_s + clone.name + u"\" favorilere sabitlendi"_s)
                           : text(u"Removed \""_s + clone.name + u"\" from favorites"_s,
                                  u"\""_s + clone.name + u"\" favorilerden çıkarıldı"_s),
                  false);
        return;
    }
}

void CloneStudioViewModel::createGroup(const QString &name, const QString &colorHex, const QList<QUuid> &cloneIDs)
{
    const QString trimmed = name.trimmed();
    // A name of spaces alone is empty once trimmed and makes no group.
    if (trimmed.isEmpty())
        return;
    CloneWorkspaceGroup group;
    group.id = QUuid::createUuid();
    group.name = trimmed;
    group.colorHex = colorHex;
    group.cloneIDs = cloneIDs;
    group.launchDelayMilliseconds = 350;
    group.createdAt = m_services.clock->now();
    m_saveQueue.changeGroups([group](QList<CloneWorkspaceGroup> &groups) { groups.append(group); });
    showToast(text(u"Workspace group \""_s + trimmed + u"\" created"_s, u"\""_s + trimmed + u"\" çalışma grubu oluşturuldu"_s),
              false);
}

void CloneStudioViewModel::deleteGroup(const CloneWorkspaceGroup &group)
{
    // Matched by id, so another group of the same name stays.
    m_saveQueue.changeGroups([id = group.id](QList<CloneWorkspaceGroup> &groups) {
        groups.removeIf([&](const CloneWorkspaceGroup &g) { return g.id == id; });
    });
}
