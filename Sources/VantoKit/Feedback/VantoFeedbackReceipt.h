#pragma once

#include <QString>

// What the feedback server answers to a submission it accepted.
struct VantoFeedbackReceipt {
    QString referenceCode;
    qint64 attachmentsCount = 0;
    QString message;

    friend bool operator==(const VantoFeedbackReceipt &, const VantoFeedbackReceipt &) = default;
};
