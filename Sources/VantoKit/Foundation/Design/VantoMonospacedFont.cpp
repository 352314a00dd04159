#include "VantoKit/Foundation/Design/VantoMonospacedFont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

namespace {

// An installed family whose faces are all fixed pitch: the desktop's own choice when it is one,
// else a common one, else any. The desktop's "monospace" is an alias whose list goes on to
// proportional faces: a weight its first family lacks can land on one of those.
QString fixedPitchFamily()
{
    static const QString chosen = [] {
        const QString desktop = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
        QStringList candidates{desktop, QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family(),
                               QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Noto Sans Mono"),
                               QStringLiteral("Liberation Mono"), QStringLiteral("Noto Mono")};
        candidates += QFontDatabase::families();
        for (const QString &family : std::as_const(candidates))
            if (QFontDatabase::hasFamily(family) && QFontDatabase::isFixedPitch(family) &&
                QFontDatabase::isSmoothlyScalable(family) && !family.contains(QLatin1String("Emoji")))
                return family;
        return desktop;
    }();
    return chosen;
}

} // namespace

QFont vantoMonospaced(const QFont &font)
{
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setFamilies({fixedPitchFamily()});
    fixed.setStyleHint(QFont::Monospace);
    if (font.pixelSize() > 0)
        fixed.setPixelSize(font.pixelSize());
    fixed.setWeight(font.weight());
    return fixed;
}
