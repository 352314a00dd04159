/*
 * Puts Qt's file and colour dialogs behind the two chooser interfaces. Each desktop() makes a new
 * shared instance, and each dialog's own sign of cancelling becomes an empty optional.
 */
#include "Parvel/Editors/AppearanceChoosers.h"

#include <QColorDialog>
#include <QFileDialog>

using namespace Qt::StringLiterals;

namespace {

class DesktopIconArtChooser : public IconArtChooser {
public:
    std::optional<QString> chooseImage(const QString &title, QWidget *parent) override
    {
        const QString path = QFileDialog::getOpenFileName(
            parent, title, QString(), u"Images (*.png *.jpg *.jpeg *.icns *.tif *.tiff)"_s);
        // Qt returns an empty path when the dialog is cancelled.
        if (path.isEmpty())
            return std::nullopt;
        return path;
    }
};

class DesktopColorChooser : public ColorChooser {
public:
    std::optional<QColor> chooseColor(const QColor &initial, QWidget *parent) override
    {
        const QColor color = QColorDialog::getColor(initial, parent);
        // Cancelling yields an invalid colour, which must not reach the caller as a choice.
        if (!color.isValid())
            return std::nullopt;
        return color;
    }
};

} // namespace

std::shared_ptr<IconArtChooser> IconArtChooser::desktop()
{
    return std::make_shared<DesktopIconArtChooser>();
}

std::shared_ptr<ColorChooser> ColorChooser::desktop()
{
    return std::make_shared<DesktopColorChooser>();
}
