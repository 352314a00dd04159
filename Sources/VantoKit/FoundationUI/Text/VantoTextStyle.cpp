#include "VantoKit/FoundationUI/Text/VantoTextStyle.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>
#include <QtMath>

QFont vantoSystemFont(qreal pixelSize, QFont::Weight weight)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setWeight(weight);
    return font;
}

QFont vantoFont(VantoTextStyle style, QFont::Weight weight)
{
    switch (style) {
    case VantoTextStyle::headline:
    case VantoTextStyle::body: return vantoSystemFont(13, weight);
    case VantoTextStyle::callout: return vantoSystemFont(12, weight);
    case VantoTextStyle::subheadline: return vantoSystemFont(11, weight);
    case VantoTextStyle::caption:
    case VantoTextStyle::caption2: return vantoSystemFont(10, weight);
    }
    return vantoSystemFont(13, weight);
}

QFont vantoFont(VantoTextStyle style)
{
    switch (style) {
    case VantoTextStyle::headline: return vantoFont(style, QFont::Bold);
    case VantoTextStyle::caption2: return vantoFont(style, QFont::Medium);
    default: return vantoFont(style, QFont::Normal);
    }
}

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
