#pragma once

#include "ParvelCore/Model/CloneInstance.h"

#include <QList>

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

    // Each clone's footprint; those of `earlier`, a former version of the list, are taken over
    // where its records still hold the very same texts: a change touches a record or two of
    // thousands, and copying every text again would cost more than the change.
    static QList<CloneFootprint> of(const QList<CloneInstance> &clones, QList<CloneFootprint> earlier = {});
    static CloneFootprint of(const CloneInstance &clone);
    // Whether this is the record's footprint, its texts shared with the record's own.
    bool isOf(const CloneInstance &clone) const;
    // A record holding these fields, the others left as a new record has them: for the
    // engine's calls, on the worker.
    CloneInstance record() const;
    static QList<CloneInstance> records(const QList<CloneFootprint> &footprints);
};
