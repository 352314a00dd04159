#pragma once

#include "VantoKit/Suite/VantoSuiteApp.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// One application's live card ("LiveTiles/<app in lower case>.json"): what it is doing right
// now. Every key but secondaryMetric and progress is required; decoding clamps nothing and
// fills in no symbol.
struct VantoLiveActivityTile {
    enum class Tone : quint8 { neutral, active, success, warning, danger };

    VantoSuiteApp app;
    QDateTime timestamp;
    qint32 senderPID = 0;
    QString titleEN;
    QString titleTR;
    // Already formatted by the publisher.
    QString primaryMetric;
    std::optional<QString> secondaryMetric;
    // 0 to 1; none: the tile shows no bar.
    std::optional<double> progress;
    QString symbolName;
    Tone tone = Tone::neutral;
    // Higher comes first.
    qint64 priority = 0;

    // A given progress within 0 to 1 (not a number: 0); no symbol: the application's own.
    static VantoLiveActivityTile make(VantoSuiteApp app, const QDateTime &timestamp, qint32 senderPID,
                                      const QString &titleEN, const QString &titleTR, const QString &primaryMetric,
                                      const std::optional<QString> &secondaryMetric,
                                      const std::optional<double> &progress, const std::optional<QString> &symbolName,
                                      Tone tone, qint64 priority);

    // The application's raw value: two tiles of one application share it, as they share a file.
    QString id() const { return app.rawValue(); }
    static QString toRawValue(Tone tone);
    // Exact, case-sensitive.
    static std::optional<Tone> toneFromRawValue(const QString &text);

    bool isFresh(const QDateTime &now, double maxAgeSeconds) const;

    QJsonObject toJson() const;
    // Throws Json::DecodeError.
    static VantoLiveActivityTile fromJson(const QJsonValue &value);

    friend bool operator==(const VantoLiveActivityTile &, const VantoLiveActivityTile &) = default;
};
