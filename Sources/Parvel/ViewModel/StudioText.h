#pragma once

#include "ParvelCore/Model/CloneInstance.h"
#include "VantoKit/Foundation/Localization/VantoByteCount.h"
#include "VantoKit/Foundation/Localization/VantoText.h"

#include <QList>
#include <QString>
#include <QStringList>

// Pieces the studio's texts are made of.
namespace StudioText {

// The name between two straight double quotation marks.
inline QString quoted(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// The clones' names, each quoted, joined with commas.
inline QString quotedNames(const QList<CloneInstance> &clones)
{
    QStringList names;
    for (const CloneInstance &clone : clones)
        names.append(quoted(clone.name));
    return names.join(QStringLiteral(", "));
}

inline QString number(qint64 value)
{
    return QString::number(value);
}

// A byte count as files are counted, in the language ("12.3 MB", "12,3 MB").
inline QString fileSize(quint64 bytes, VantoLanguage language)
{
    return vantoByteCount(qint64(bytes), Platform::ByteCountStyle::File, language);
}

// What a missing folder or nothing freed measures: "0 KB", its unit in the language.
inline QString noBytes(VantoLanguage language)
{
    return vantoText(QStringLiteral("0 KB"), QStringLiteral("0 KB"), language);
}

// A byte count as memory is counted, in steps of 1,024 ("1.5 GB").
inline QString memorySize(quint64 bytes, VantoLanguage language)
{
    return vantoByteCount(qint64(bytes), Platform::ByteCountStyle::Memory, language);
}

// The studio window's title and the tray icon's tip.
inline QString windowTitle(VantoLanguage language)
{
    return vantoText(QStringLiteral("Parvel — App Cloner & Multi-Instance Launcher"),
                     QStringLiteral("Parvel — Uygulama Klonlayıcı ve Çoklu Örnek Başlatıcı"), language);
}

} // namespace StudioText
