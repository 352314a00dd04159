#pragma once

#include "ParvelCore/Model/CloneActionReport.h"

#include <QString>
#include <QUuid>

// One finding of a clone audit. Every issue gets a new id, so the same finding from two
// audits compares unequal.
struct CloneHealthIssue {
    CloneHealthIssue(const QUuid &cloneID, QString cloneName, CloneStepOutcome severity, QString message)
        : cloneID(cloneID), cloneName(std::move(cloneName)), severity(severity), message(std::move(message))
    {
    }

    QUuid id = QUuid::createUuid();
    QUuid cloneID;
    QString cloneName;
    CloneStepOutcome severity;
    QString message;

    bool operator==(const CloneHealthIssue &) const = default;
};
