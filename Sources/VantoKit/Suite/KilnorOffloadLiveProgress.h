#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// The memory tool's offload in progress, or the summary of one just finished, as it rides in
// its live status. Every key is required in JSON; decoding clamps nothing.
struct KilnorOffloadLiveProgress {
    QDateTime timestamp;
    bool isRunning = false;
    bool isCompletedSummary = false;
    // Counted from 1, shown over totalSteps.
    qint64 stepIndex = 0;
    qint64 totalSteps = 1;
    // 0 to 1.
    double fractionCompleted = 0;
    QString phaseTitleEN;
    QString phaseTitleTR;
    QString detailEN;
    QString detailTR;
    qint64 allocatedBytes = 0;
    qint64 targetBytes = 0;
    QStringList frozenAppNames;
    // A memory-pressure word; readers tell "warning" and "critical" apart.
    QString livePressure;

    // totalSteps at least 1; fractionCompleted within 0 to 1 (not a number: 0).
    static KilnorOffloadLiveProgress make(const QDateTime &timestamp, bool isRunning, bool isCompletedSummary,
                                          qint64 stepIndex, qint64 totalSteps, double fractionCompleted,
                                          const QString &phaseTitleEN, const QString &phaseTitleTR,
                                          const QString &detailEN, const QString &detailTR, qint64 allocatedBytes,
                                          qint64 targetBytes, const QStringList &frozenAppNames,
                                          const QString &livePressure);

    QJsonObject toJson() const;
    // Throws Json::DecodeError.
    static KilnorOffloadLiveProgress fromJson(const QJsonValue &value, const QString &context = {});

    friend bool operator==(const KilnorOffloadLiveProgress &, const KilnorOffloadLiveProgress &) = default;
};
