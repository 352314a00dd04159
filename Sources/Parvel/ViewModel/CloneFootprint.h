#pragma once

#include "ParvelCore/Model/CloneInstance.h"

#include <QList>

#include <algorithm>
#include <memory>
#include <utility>

// Whether a text (or list) kept of a record is the record's own: shared with it, or both empty.
// Empty texts are equal without sharing their memory: a record read again, or copied, may hold
// an empty text of its own, and what is kept of it would otherwise be made again at every change.
template <class Text>
bool isKeptOf(const Text &kept, const Text &now)
{
    return kept.isSharedWith(now) || (kept.isEmpty() && now.isEmpty());
}

// The id of what is kept of a clone, held as it is or through a pointer.
template <class Entry>
const QUuid &keptIdOf(const Entry &entry)
{
    if constexpr (requires { entry->id; })
        return entry->id;
    else
        return entry.id;
}

// Made of each record of `clones`, walking beside `earlier`, made of a former version of the
// list in its order: an earlier entry `isOf` still holds for is taken over, any other made anew.
// Both lists keep their order, so a record put in is met as one the earlier list lacks, and
// one taken out as one to step over.
// When `earlier` holds the same clones in the same order (a star, an edit, a launch), its
// entries are made again in place, and it is not copied at all while every entry holds: a list
// of tens of thousands is not allocated and filled again for a record or two.
template <class Entry, class IsOf, class Make>
QList<Entry> takenOverOrMade(const QList<CloneInstance> &clones, QList<Entry> earlier, IsOf isOf, Make make)
{
    // One clone taken out or put in (a delete, a create), the others in their order: the list
    // is changed in place, not made anew in fresh memory, whose every page is a fault here.
    if (earlier.isDetached() && (earlier.size() == clones.size() + 1 || earlier.size() + 1 == clones.size())) {
        const bool takenOut = earlier.size() > clones.size();
        qsizetype at = 0;
        while (at < clones.size() && at < earlier.size() && keptIdOf(earlier.at(at)) == clones.at(at).id)
            ++at;
        bool restShifted = true;
        for (qsizetype i = at; restShifted && i + 1 < std::max(earlier.size(), clones.size()); ++i)
            restShifted = takenOut ? keptIdOf(earlier.at(i + 1)) == clones.at(i).id : keptIdOf(earlier.at(i)) == clones.at(i + 1).id;
        if (restShifted) {
            if (takenOut) {
                earlier.removeAt(at);
            } else {
                // Room for this one only, put at the end and turned into place: grown by the
                // list itself (an insert at the front grows it there), tens of thousands of
                // entries would keep room for as many again for the studio's life.
                earlier.reserve(clones.size());
                earlier.append(make(clones.at(at)));
                std::rotate(earlier.begin() + at, earlier.end() - 1, earlier.end());
            }
        }
    }
    const auto sameClones = [&] {
        for (qsizetype i = 0; i < clones.size(); ++i)
            if (keptIdOf(earlier.at(i)) != clones.at(i).id)
                return false;
        return true;
    };
    if (!earlier.isEmpty() && earlier.size() == clones.size() && sameClones()) {
        // Shared with a look still under way: the list is taken whole when every entry still
        // holds (a launch, a star), and copied (each entry counted once more, tens of thousands
        // of atomic steps) only when one must change.
        qsizetype firstChanged = 0;
        while (firstChanged < clones.size() && isOf(earlier.at(firstChanged), clones.at(firstChanged)))
            ++firstChanged;
        for (qsizetype i = firstChanged; i < clones.size(); ++i)
            if (!isOf(earlier.at(i), clones.at(i)))
                earlier[i] = make(clones.at(i));
        return earlier;
    }
    QList<Entry> made;
    made.reserve(clones.size());
    // Held by a look too: its entries are copied one by one, the list itself not detached.
    const bool earlierShared = !earlier.isDetached();
    qsizetype next = 0;
    for (const CloneInstance &clone : clones) {
        const auto listedAt = [&](qsizetype i) { return i < earlier.size() && keptIdOf(earlier.at(i)) == clone.id; };
        if (!listedAt(next) && listedAt(next + 1))
            ++next;
        if (listedAt(next) && isOf(earlier.at(next), clone)) {
            made.append(earlierShared ? earlier.at(next) : std::move(earlier[next]));
            ++next;
            continue;
        }
        if (listedAt(next))
            ++next;
        made.append(make(clone));
    }
    return made;
}

// What the background looks at the clones (live status, disk use, pins, the health audit,
// cache cleaning) read of a clone. A look holds these instead of the shown list: a list it
// shared would be copied whole, on the studio's thread, by the next change on show.
struct CloneFootprint {
    QUuid id;
    QString name;
    CloneKind kind = CloneKind::appInstance;
    QString sourceAppPath;
    QString shortcutBundlePath;
    QString shortcutBundleIdentifier;
    QString profileDirectoryPath;
    QString previewIconPath;
    QList<EnvVarEntry> environmentVariables;

    static std::shared_ptr<const CloneFootprint> of(const CloneInstance &clone);
    // Whether this is the record's footprint, its texts shared with the record's own.
    bool isOf(const CloneInstance &clone) const;
    // A record holding these fields, the others left as a new record has them: for the
    // engine's calls, on the worker.
    CloneInstance record() const;
};

// Each clone's footprint is made once and shared by every list that holds it: a list made
// again when a clone comes or goes, or copied while a look holds it, costs a pointer per
// clone, not its texts.
using CloneFootprints = QList<std::shared_ptr<const CloneFootprint>>;

// Each clone's footprint; those of `earlier`, a former version of the list, are taken over
// where its records still hold the very same texts: a change touches a record or two of
// thousands. `made` counts the footprints made anew.
CloneFootprints footprintsOf(const QList<CloneInstance> &clones, CloneFootprints earlier = {}, quint64 *made = nullptr);
QList<CloneInstance> recordsOf(const CloneFootprints &footprints);
