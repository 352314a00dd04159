#pragma once

#include "VantoKit/Emblems/VantoFlatPaint.h"

#include <QColor>

// The two colours and the mode of an emblem. One emblem routine draws both a white glyph whose
// details are knocked out (white glass) and a two-colour picture with light details (flat):
// the tone turns the routine's roles into paints.
struct VantoEmblemTone {
    QColor primaryColor;
    QColor accentColor;
    bool isWhiteGlass = false;

    // White at 0.98 and white at 0.72, knocking details out; made once.
    static const VantoEmblemTone &whiteGlass();
    static VantoEmblemTone flatLight(const QColor &primary, const QColor &accent);

    // The light colour of flat details, #EEF1F7.
    static QColor lightColor();

    VantoFlatPaint primary() const;
    VantoFlatPaint accent() const;
    VantoFlatPaint mid() const;
    VantoFlatPaint soft() const;
    VantoFlatPaint stroke() const;
    VantoFlatPaint primaryAlpha(qreal alpha) const;
    VantoFlatPaint accentAlpha(qreal alpha) const;
    // An accent detail on the body: the accent colour, or a knock-out of 0.86.
    VantoFlatPaint onPrimaryAccent() const;
    // A light detail on the body, written with its flat alpha: the light colour at that alpha,
    // or a knock-out strengthened by 15 % and kept within 0.55 to 1.
    VantoFlatPaint cutout(qreal alpha) const;
    // Flat: the accent colour; white glass: the primary paint. Used where a detail would vanish
    // as a white shape on a white body.
    VantoFlatPaint accentOrPrimary() const { return isWhiteGlass ? primary() : accent(); }
};
