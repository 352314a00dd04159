#pragma once

#include <QList>
#include <QString>

// A well-known web service offered as a one-click source for a web-app clone.
struct WebAppPreset {
    QString id;
    QString name;
    QString url;
    QString defaultBadge;
    QString colorHex;
    QString categoryEN;
    QString categoryTR;

    static const QList<WebAppPreset> &curated();

    bool operator==(const WebAppPreset &) const = default;
};
