#pragma once

#include "Platform/Formats/Json.h"
#include "VantoKit/Foundation/Localization/VantoLanguage.h"

#include <QMap>
#include <QString>
#include <QStringList>

// One line of a release log: one release step of one application. Every key may be missing
// or null; a present value of the wrong type makes the line unreadable.
struct VantoReleaseLogRecord {
    QString timestamp;                          // ISO 8601; its first ten characters are the date
    QString app;
    QString fromVersion = QStringLiteral("0.0.0");
    QString toVersion = QStringLiteral("1.0.0");
    qint64 fromBuild = 0;
    qint64 toBuild = 100;
    QString bumpKind = QStringLiteral("patch"); // any text; the bump kind names are the usual ones
    QString section = QStringLiteral("Changed");
    QString summary;                            // English
    QStringList details;                        // English
    QMap<QString, QString> summaryI18n;         // by language code, e.g. "tr", "pt-BR"
    QMap<QString, QStringList> detailsI18n;
    QString gitCommit;

    // "<timestamp>-<app>-<toVersion>-<toBuild>"
    QString id() const;
    QString shortDate() const;

    // The language's own text, else its parent language's (pt-PT → pt-BR, zh-Hant → zh-Hans),
    // else the "en" entry, else the English field. Empty entries are passed over.
    QString localizedSummary(VantoLanguage language) const;
    QStringList localizedDetails(VantoLanguage language) const;

    static VantoReleaseLogRecord fromJson(const Json::Reader &reader);
    // All thirteen keys, the two maps under "summary_i18n" and "details_i18n".
    QJsonObject toJson() const;

    friend bool operator==(const VantoReleaseLogRecord &, const VantoReleaseLogRecord &) = default;
};
