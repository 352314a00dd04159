// The glass pieces as views, and the flow layout's sizing and placement.
#include "ProbeCommands.h"

#include "VantoKit/Chrome/VantoFlowLayout.h"
#include "VantoKit/Chrome/VantoGlassButtonStyle.h"
#include "VantoKit/Chrome/VantoGlassCard.h"
#include "VantoKit/Chrome/VantoGroundBackground.h"
#include "VantoKit/Chrome/VantoPrimaryButtonStyle.h"
#include "VantoKit/Chrome/VantoToastBanner.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>

#include <cmath>
#include <optional>

namespace ProbeCommands {
using namespace Qt::StringLiterals;

namespace {

std::optional<qreal> parseNonNegative(const QString &text)
{
    bool ok = false;
    const qreal value = text.toDouble(&ok);
    return ok && std::isfinite(value) && value >= 0 ? std::optional(value) : std::nullopt;
}

// "WxH", both numbers of at least 0.
std::optional<QSizeF> parseSize(const QString &text)
{
    const QStringList parts = text.split(u'x');
    // Exactly two parts are required, so "100x40x2" is refused here. "100x" passes this check but
    // fails on its empty height.
    if (parts.size() != 2)
        return std::nullopt;
    const std::optional<qreal> width = parseNonNegative(parts.at(0));
    const std::optional<qreal> height = parseNonNegative(parts.at(1));
    return width && height ? std::optional(QSizeF(*width, *height)) : std::nullopt;
}

// Reports an unknown name itself, so callers must not add a message of their own for it.
std::optional<VantoProductPalette> parsePalette(const QStringList &options)
{
    const QString name = option(options, u"--palette"_s, u"deepCobalt"_s);
    const auto palette = VantoProductPalette::fromRawValue(name);
    if (!palette)
        fail(u"unknown palette: "_s + name);
    return palette;
}

// A glass piece on the ground; prints the piece's own size after the texts.
ProbeCommands::ShownView pieceOnGround(QWidget *component)
{
    // The component becomes a child of the ground, so the captured pointer lives as long as the
    // widget that show owns. The size is read when the lambda runs, after the layout has placed
    // the piece.
    return {ProbeCommands::onGround(component),
            [component] { print(u"size: %1x%2"_s.arg(component->width()).arg(component->height())); }};
}

ProbeCommands::ShownView ground(const QStringList &options)
{
    // Both options are parsed before either is checked, so both mistakes are reported. The
    // palette's message has already been printed by then, which leaves only the size to report.
    const std::optional<VantoProductPalette> palette = parsePalette(options);
    const std::optional<QSizeF> size = parseSize(option(options, u"--size"_s, u"480x320"_s));
    if (!palette || !size) {
        if (!size)
            fail(u"--size needs WxH"_s);
        return {};
    }
    auto *view = new VantoGroundBackground(*palette);
    view->resize(size->toSize());
    return {view, {}};
}

ProbeCommands::ShownView glassCard(const QStringList &options)
{
    const std::optional<qreal> padding = parseNonNegative(option(options, u"--padding"_s, u"16"_s));
    const std::optional<qreal> radius = parseNonNegative(option(options, u"--radius"_s, u"14"_s));
    const std::optional<QSizeF> content = parseSize(option(options, u"--content"_s, u"100x40"_s));
    if (!padding || !radius || !content) {
        fail(u"glass-card needs --padding N --radius N --content WxH"_s);
        return {};
    }
    auto *inner = new QWidget;
    // An empty widget of fixed size serves as the content, so the layout around it can neither
    // stretch nor shrink it.
    inner->setFixedSize(content->toSize());
    return pieceOnGround(new VantoGlassCard(*padding, *radius, inner));
}

// Holds the button down as a mouse would.
void press(QAbstractButton *button)
{
    const QPointF centre = QRectF(button->rect()).center();
    // The event is sent directly and handled before the call returns. No release follows, so the
    // button stays down while show reads the texts and takes the picture.
    QMouseEvent event(QEvent::MouseButtonPress, centre, button->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(button, &event);
}

// Shared by both button views. The flag picks the class and the default title; --active is read
// only for the glass button and --pressed for both.
ProbeCommands::ShownView button(const QStringList &options, bool primary)
{
    const QString title = option(options, u"--title"_s, primary ? u"Create Clone"_s : u"Refresh"_s);
    VantoStyledButton *button = nullptr;
    if (primary) {
        auto *primaryButton = new VantoPrimaryButtonStyle(title);
        // The picture shows where the press animation ends.
        primaryButton->setPressDuration(0);
        button = primaryButton;
    } else {
        button = new VantoGlassButtonStyle(title, flag(options, u"--active"_s));
    }
    ShownView shown = pieceOnGround(button);
    if (flag(options, u"--pressed"_s)) {
        // Showing comes before the press so that the layout has given the button its final size
        // and the centre is computed from that. The later show() in the show command then finds
        // the widget already visible.
        shown.widget->show();
        press(button);
    }
    return shown;
}

ProbeCommands::ShownView toast(const QStringList &options)
{
    return pieceOnGround(new VantoToastBanner(option(options, u"--message"_s), flag(options, u"--error"_s)));
}

// Runs the layout's arithmetic on bare sizes, with no widgets involved. It prints the total size
// first, then one position for each child in the order given.
int flow(const QStringList &arguments)
{
    const QString widthText = option(arguments, u"--width"_s);
    const std::optional<qreal> spacing = parseNonNegative(option(arguments, u"--spacing"_s, u"0"_s));
    const std::optional<qreal> lineSpacing = parseNonNegative(option(arguments, u"--line-spacing"_s, u"0"_s));
    std::optional<qreal> width;
    // For "inf" the width stays unset, which is how the layout is told that there is no limit.
    if (widthText != u"inf"_s) {
        width = parseNonNegative(widthText);
        if (!width) {
            fail(u"--width needs a number or inf"_s);
            return 2;
        }
    }
    if (!spacing || !lineSpacing) {
        fail(u"--spacing and --line-spacing need numbers"_s);
        return 2;
    }
    QList<QSizeF> sizes;
    for (qsizetype at = 0; at < arguments.size(); ++at) {
        // Each word starting with "--" is skipped together with the word after it, so "--width 100
        // 40x20" leaves only 40x20 as a child. This works as long as every option of this command
        // takes a value; a bare flag would swallow a size.
        if (arguments.at(at).startsWith(u"--"_s)) {
            ++at;
            continue;
        }
        const std::optional<QSizeF> size = parseSize(arguments.at(at));
        if (!size) {
            fail(u"not a size WxH: "_s + arguments.at(at));
            return 2;
        }
        sizes.append(*size);
    }
    const QSizeF size = VantoFlowLayout::sizeThatFits(sizes, width, *spacing, *lineSpacing);
    print(u"size "_s + number(size.width()) + u' ' + number(size.height()));
    // The children are placed in a rectangle of just the fitted size with its corner at 0,0, so
    // the printed points are relative to the layout itself.
    for (const QPointF &point : VantoFlowLayout::placements(sizes, QRectF(QPointF(0, 0), size), *spacing, *lineSpacing))
        print(number(point.x()) + u' ' + number(point.y()));
    return 0;
}

// The lambdas fix the second argument of button, since a view builder receives only the options.
const bool glassCommandsRegistered = [] {
    addView(u"ground"_s, u"ground [--palette P] [--size WxH]"_s, ground);
    addView(u"glass-card"_s, u"glass-card --padding N --radius N --content WxH   (on the ground; prints the card's size)"_s,
            glassCard);
    addView(u"primary-button"_s, u"primary-button [--title T] [--pressed]"_s,
            [](const QStringList &options) { return button(options, true); });
    addView(u"glass-button"_s, u"glass-button [--title T] [--active] [--pressed]"_s,
            [](const QStringList &options) { return button(options, false); });
    addView(u"toast"_s, u"toast --message M [--error]"_s, toast);
    add(u"flow"_s, Needs::Core,
        u"flow --width W|inf --spacing S --line-spacing L WxH...   the flow layout's size, then each child's place in it"_s,
        flow);
    return true;
}();

} // namespace

// Defined outside the unnamed namespace so that other files can call it. Adding the component to
// the layout makes it a child of the host, so deleting the host deletes both. With margins of 24,
// a 100x40 component makes the layout ask for 148x88.
QWidget *onGround(QWidget *component)
{
    auto *host = new VantoGroundBackground(VantoProductPalette::deepCobalt);
    auto *layout = new QHBoxLayout(host);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addWidget(component);
    return host;
}

} // namespace ProbeCommands
