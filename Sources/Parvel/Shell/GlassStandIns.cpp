/*
 * Turns a symbol's name into a text glyph by looking it up in one constant table.
 */
#include "Parvel/Shell/GlassStandIns.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace GlassStandIns {

// The whole name must match, case included: star gives ☆ and star.fill gives ★, but Star gives
// nothing. Names may share a glyph, as hammer and wrench.and.screwdriver.fill both give ⚒, so a
// glyph does not lead back to a single name.
QString symbolGlyph(const QString &symbolName)
{
    // Built on the first call and kept for the later ones. The language guarantees a single
    // initialization even if several threads make that first call together.
    static const QHash<QString, QString> glyphs{
        {u"stethoscope"_s, u"⚕"_s},          {u"gearshape.fill"_s, u"⚙"_s},   {u"globe"_s, u"◎"_s},
        {u"plus.square.on.square"_s, u"⊕"_s}, {u"magnifyingglass"_s, u"⌕"_s}, {u"xmark.circle.fill"_s, u"✕"_s},
        {u"square.on.square.fill"_s, u"❐"_s}, {u"app.badge.checkmark.fill"_s, u"▣"_s}, {u"bolt.circle.fill"_s, u"ϟ"_s},
        {u"square.grid.2x2.fill"_s, u"▦"_s},  {u"rectangle.stack.fill"_s, u"≣"_s}, {u"folder.badge.gearshape"_s, u"▤"_s},
        {u"arrow.up.forward.square"_s, u"↗"_s}, {u"square.and.arrow.down"_s, u"↓"_s}, {u"play.fill"_s, u"▶"_s},
        {u"stop.fill"_s, u"■"_s},              {u"stop.circle.fill"_s, u"◼"_s},   {u"plus"_s, u"+"_s},
        {u"macwindow.on.rectangle"_s, u"❏"_s}, {u"square.on.square.dashed"_s, u"⬚"_s},
        {u"macwindow"_s, u"❏"_s},              {u"checkmark"_s, u"✓"_s},          {u"xmark"_s, u"✕"_s},
        {u"checkmark.circle.fill"_s, u"✔"_s},  {u"xmark.circle.fill"_s, u"✖"_s},  {u"circle"_s, u"○"_s},
        {u"exclamationmark.triangle"_s, u"⚠"_s}, {u"exclamationmark.triangle.fill"_s, u"⚠"_s},
        {u"exclamationmark.shield.fill"_s, u"⚠"_s}, {u"arrow.right.doc.on.clipboard"_s, u"⇥"_s},
        {u"wrench.and.screwdriver.fill"_s, u"⚒"_s}, {u"chevron.up"_s, u"⌃"_s},   {u"chevron.down"_s, u"⌄"_s},
        {u"internaldrive"_s, u"▭"_s},         {u"externaldrive"_s, u"⛁"_s},      {u"memorychip"_s, u"▥"_s},
        {u"sparkles"_s, u"✦"_s},               {u"arrow.clockwise"_s, u"↻"_s},    {u"dock.rectangle"_s, u"▬"_s},
        {u"folder"_s, u"▤"_s},                 {u"trash"_s, u"⊗"_s},               {u"star"_s, u"☆"_s},
        {u"star.fill"_s, u"★"_s},              {u"hammer"_s, u"⚒"_s},             {u"link"_s, u"⛓"_s},
        {u"eraser"_s, u"⌫"_s},                 {u"doc.on.doc.fill"_s, u"⧉"_s},    {u"square.and.arrow.up"_s, u"↑"_s},
        {u"slider.horizontal.3"_s, u"☰"_s},    {u"square.grid.2x2"_s, u"▦"_s},    {u"rectangle.stack.badge.plus"_s, u"⊞"_s},
    };
    // A name without an entry gives a null QString, so a caller can test the result with
    // isEmpty().
    return glyphs.value(symbolName);
}

} // namespace GlassStandIns
