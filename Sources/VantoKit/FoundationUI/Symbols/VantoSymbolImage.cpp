#include "VantoKit/FoundationUI/Symbols/VantoSymbolImage.h"

#include <QApplication>
#include <QStyle>

namespace VantoSymbolImage {
namespace {

struct Symbol {
    QStringView name;
    QStringView themeName;
    QStyle::StandardPixmap fallback;
};

constexpr Symbol table[] = {
    {u"chevron.left", u"go-previous", QStyle::SP_ArrowBack},
    {u"chevron.right", u"go-next", QStyle::SP_ArrowForward},
    {u"arrow.clockwise", u"view-refresh", QStyle::SP_BrowserReload},
    {u"house", u"go-home", QStyle::SP_DirHomeIcon},
    {u"safari", u"web-browser", QStyle::SP_DesktopIcon},
    {u"chevron.up", u"go-up", QStyle::SP_ArrowUp},
    {u"chevron.down", u"go-down", QStyle::SP_ArrowDown},
    {u"xmark", u"window-close", QStyle::SP_TitleBarCloseButton},
};

} // namespace

QIcon icon(QStringView symbolName)
{
    for (const Symbol &symbol : table)
        if (symbol.name == symbolName)
            return QIcon::fromTheme(symbol.themeName.toString(), QApplication::style()->standardIcon(symbol.fallback));
    return {};
}

} // namespace VantoSymbolImage
