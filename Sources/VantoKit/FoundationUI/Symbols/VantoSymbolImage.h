#pragma once

#include <QIcon>
#include <QStringView>

// The kit's one table of named symbol images: the symbol names the views use ("chevron.left")
// drawn from the freedesktop icon theme, with the widget style's icon where the theme has none.
namespace VantoSymbolImage {

// The icon of the symbol; an empty icon for a name the table does not hold. Needs a
// widget application (the style draws the stand-ins).
QIcon icon(QStringView symbolName);

} // namespace VantoSymbolImage
