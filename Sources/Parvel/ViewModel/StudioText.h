#pragma once

#include "ParvelCore/Model/CloneInstance.h"
#include "VantoKit/Foundation/Localization/VantoByteCount.h"
#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/Foundation/Localization/VantoTextDirection.h"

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

// What the Dock proxy does on this desktop, told beside each switch of it.
inline QString dockProxyExplained(VantoLanguage language)
{
    return vantoText(QStringLiteral("The clone's launcher keeps running beside the app and shows the clone's own icon, "
                                    "with its effects, in the system tray while the app runs."),
                     QStringLiteral("Klonun başlatıcısı uygulamanın yanında çalışmaya devam eder ve uygulama çalışırken "
                                    "klonun kendi simgesini efektleriyle sistem tepsisinde gösterir."),
                     language);
}

// The placeholder of an environment field. The example is set in after the lookup, one run
// that reads left to right in any sentence, its closing ";" included.
inline QString environmentExample(VantoLanguage language)
{
    return vantoText(QStringLiteral("Example: %1"), QStringLiteral("Örnek: %1"), language)
        .arg(vantoShownIn(language.layoutDirection(), QStringLiteral("Key1=Val1; Key2=\"Val 2\";")));
}

// The studio window's title and the tray icon's tip.
inline QString windowTitle(VantoLanguage language)
{
    return vantoText(QStringLiteral("Parvel — App Cloner & Multi-Instance Launcher"),
                     QStringLiteral("Parvel — Uygulama Klonlayıcı ve Çoklu Örnek Başlatıcı"), language);
}

} // namespace StudioText
