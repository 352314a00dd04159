#pragma once

#include <QString>

// Stand-in glyphs for the symbols the kit's symbol table does not draw yet; each goes when the
// table has its symbol.
namespace GlassStandIns {

// A symbol's stand-in glyph, or nothing for a name without one.
QString symbolGlyph(const QString &symbolName);

} // namespace GlassStandIns
