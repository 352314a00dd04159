#pragma once

#include "VantoKit/Chrome/VantoStyledButton.h"

// A button in the kit's glass look: a translucent rounded rectangle with a border; active
// (selected, toggled on, or checked) it is brighter. Held down it drops to opacity 0.78 at once.
class VantoGlassButtonStyle : public VantoStyledButton {
    Q_OBJECT
    Q_PROPERTY(bool active READ isActive WRITE setActive NOTIFY activeChanged)
public:
    explicit VantoGlassButtonStyle(const QString &title, bool isActive = false, QWidget *parent = nullptr);

    // True when set active, or when the button is checkable and checked.
    bool isActive() const;
    void setActive(bool active);
    // The title's (and symbol's) colour; the primary text colour when invalid (the default).
    void setLabelColor(const QColor &color);

signals:
    void activeChanged(bool active);

protected:
    QColor labelColor() const override;
    void paintBackground(QPainter &painter, const QRectF &bounds) override;
    void preparePainter(QPainter &painter) override;

private:
    bool m_active;
    QColor m_labelColor;
};
