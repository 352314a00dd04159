#pragma once

#include "VantoKit/Chrome/VantoGlassCard.h"
#include "VantoKit/Foundation/Design/VantoColor.h"
#include "VantoKit/FoundationUI/Text/VantoCapsuleTag.h"

#include <QAbstractButton>
#include <QColor>
#include <QLabel>
#include <QPointer>

#include <functional>

class QVBoxLayout;
class VantoSymbolView;

// Pieces the AI settings card's sections share.
namespace VantoAISettingsViewParts {

// A label on a shape of its own: `fill` behind it, `border` inside its edge when valid,
// `padding` around the text. Text as given (plain).
class ShapedLabel : public QLabel {
public:
    ShapedLabel(const QString &text, const QFont &font, const QColor &color, const QColor &fill, const QColor &border,
                qreal cornerRadius, QMargins padding, QWidget *parent);

    const QColor &fill() const { return m_fill; }
    void setFill(const QColor &fill);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_fill;
    QColor m_border;
    qreal m_cornerRadius;
};

// The rows' small capsule label: 10 medium in `tint` on the tint at 14 %.
VantoCapsuleTag *chip(const QString &text, const QColor &tint, QWidget *parent = nullptr);

// A button drawn as a rounded rectangle (or capsule) whose layout's children are its label;
// the whole shape takes the click.
class PanelButton : public QAbstractButton {
public:
    PanelButton(qreal cornerRadius, const QColor &fill, const QColor &border, QWidget *parent = nullptr);

    const QColor &fill() const { return m_fill; }
    const QColor &border() const { return m_border; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_cornerRadius;
    QColor m_fill;
    QColor m_border;
};

// A collapsible glass card: a header button with a chevron and the title, and below it the
// content, built by `build` only while open and dropped when closed. The header only asks:
// `toggleRequested`; the owner answers with setExpanded().
class DisclosureCard : public VantoGlassCard {
    Q_OBJECT
public:
    DisclosureCard(const QString &title, bool expanded, std::function<QWidget *()> build, QWidget *parent = nullptr);

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    void setTitle(const QString &title);
    void setBuilder(std::function<QWidget *()> build) { m_build = std::move(build); }
    QString title() const;
    QWidget *content() const { return m_content; }

signals:
    void toggleRequested();

private:
    void refreshHeader();

    std::function<QWidget *()> m_build;
    bool m_expanded = false;
    QVBoxLayout *m_column;
    QAbstractButton *m_header;
    QLabel *m_title;
    VantoSymbolView *m_chevron;
    QPointer<QWidget> m_content;
};

// The card's disclosure sections: padding 12, corner radius 14.
DisclosureCard *disclosureCard(const QString &title, bool expanded, std::function<QWidget *()> build);

} // namespace VantoAISettingsViewParts
