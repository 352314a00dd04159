#pragma once

#include "ParvelCore/Model/CloneActionReport.h"

#include <QString>
#include <QUuid>

// One finding of a clone audit. Every issue gets its own identifier, so the same finding
// from two audits compares unequal.
struct CloneHealthIssue {
    CloneHealthIssue(const QUuid &cloneID, const QString &cloneName, CloneStepOutcome severity, const QString &message)
        : cloneID(cloneID)
        , cloneName(cloneName)
        , severity(severity)
        , message(message)
    {
    }

    QUuid id = QUuid::createUuid();
    QUuid cloneID;
    QString cloneName;
    // warning or failure.
    CloneStepOutcome severity;
    // In the interface language of the audit.
    QString message;

    bool operator==(const CloneHealthIssue &) const = default;
};
