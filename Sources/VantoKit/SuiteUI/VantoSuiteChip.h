#pragma once

#include "VantoKit/Chrome/VantoStyledButton.h"

#include <QColor>

// One chip of the quick actions strip: a symbol and a title in a tinted capsule with a tinted
// outline; emphasized, the fill and outline are stronger and the label white. It has no
// hover or pressed look of its own.
class VantoSuiteChip : public VantoStyledButton {
    Q_OBJECT
public:
    VantoSuiteChip(const QString &title, const QString &symbolName, const QColor &tint, bool emphasized, bool compact,
                   QWidget *parent = nullptr);

    const QColor &tint() const { return m_tint; }
    bool isEmphasized() const { return m_emphasized; }

protected:
    QColor labelColor() const override;
    void paintBackground(QPainter &painter, const QRectF &bounds) override;

private:
    QColor m_tint;
    bool m_emphasized;
};
