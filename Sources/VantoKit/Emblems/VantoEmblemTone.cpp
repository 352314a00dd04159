/*
 * Turns the roles an emblem routine paints with into concrete paints, from two colours and the
 * white-glass flag. Most roles are the primary or accent colour at some alpha; the flag picks the
 * alpha for soft() and stroke(), and decides whether onPrimaryAccent() and cutout() lay down
 * colour or erase.
 */
#include "VantoKit/Emblems/VantoEmblemTone.h"

#include "VantoKit/Foundation/Design/VantoColor.h"

#include <algorithm>

const VantoEmblemTone &VantoEmblemTone::whiteGlass()
{
    static const VantoEmblemTone tone{withAlpha(Qt::white, 0.98), withAlpha(Qt::white, 0.72), true};
    return tone;
}

VantoEmblemTone VantoEmblemTone::flatLight(const QColor &primary, const QColor &accent)
{
    return VantoEmblemTone{primary, accent, false};
}

QColor VantoEmblemTone::lightColor() { return QColor(238, 241, 247); }

VantoFlatPaint VantoEmblemTone::primary() const { return VantoFlatPaint::color(primaryColor); }

VantoFlatPaint VantoEmblemTone::accent() const { return VantoFlatPaint::color(accentColor); }

VantoFlatPaint VantoEmblemTone::mid() const { return primaryAlpha(0.46); }

VantoFlatPaint VantoEmblemTone::soft() const { return primaryAlpha(isWhiteGlass ? 0.16 : 0.11); }

VantoFlatPaint VantoEmblemTone::stroke() const { return primaryAlpha(isWhiteGlass ? 0.42 : 0.28); }

VantoFlatPaint VantoEmblemTone::primaryAlpha(qreal alpha) const
{
    return VantoFlatPaint::color(withAlpha(primaryColor, alpha));
}

VantoFlatPaint VantoEmblemTone::accentAlpha(qreal alpha) const
{
    return VantoFlatPaint::color(withAlpha(accentColor, alpha));
}

VantoFlatPaint VantoEmblemTone::onPrimaryAccent() const
{
    return isWhiteGlass ? VantoFlatPaint::cutout(0.86) : accent();
}

VantoFlatPaint VantoEmblemTone::cutout(qreal alpha) const
{
    if (isWhiteGlass)
        return VantoFlatPaint::cutout(std::min(std::max(alpha * 1.15, 0.55), 1.0));
    return VantoFlatPaint::color(withAlpha(lightColor(), alpha));
}
