#pragma once

#include <QColor>
#include <QString>

#include <memory>
#include <optional>

class QWidget;

// The two questions the icon editor asks the user, behind small interfaces tests replace.
class IconArtChooser {
public:
    virtual ~IconArtChooser() = default;
    // One PNG, JPEG, ICNS or TIFF file; nothing when cancelled.
    virtual std::optional<QString> chooseImage(const QString &title, QWidget *parent) = 0;
    // The desktop's file dialog.
    static std::shared_ptr<IconArtChooser> desktop();
};

class ColorChooser {
public:
    virtual ~ColorChooser() = default;
    // An opaque colour; nothing when cancelled.
    virtual std::optional<QColor> chooseColor(const QColor &initial, QWidget *parent) = 0;
    // The colour dialog, without an alpha channel.
    static std::shared_ptr<ColorChooser> desktop();
};
