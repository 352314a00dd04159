/*
 * Builds the launch question as a fixed-size dialog, entirely in its constructor: a header, a card
 * with one label per line, an optional warning strip and a row of buttons. Each button ends the
 * dialog through accept() or reject(), and the accepting ones first note their position in
 * m_answer. A caller runs the sheet with exec() and can read answer() afterwards. The background
 * lies outside the layout and is resized by hand.
 */
#include "Parvel/Shell/LaunchConfirmSheet.h"

#include "Parvel/Widgets/StudioWidgets.h"
#include "VantoKit/Chrome/VantoGlassButtonStyle.h"
#include "VantoKit/Chrome/VantoGlassCard.h"
#include "VantoKit/Chrome/VantoGlassSurface.h"
#include "VantoKit/Chrome/VantoGroundBackground.h"
#include "VantoKit/Chrome/VantoProminentButton.h"
#include "VantoKit/Foundation/Design/VantoColor.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/Foundation/Design/VantoMonospacedFont.h"
#include "VantoKit/FoundationUI/Symbols/VantoSymbolView.h"
#include "VantoKit/FoundationUI/Text/VantoPlainLabel.h"
#include "VantoKit/FoundationUI/Text/VantoTextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int launchSheetWidth = 560;
// Taken off on both sides, so the content is 560 - 2 * 18 = 524 wide.
constexpr int launchSheetInset = 18;

// Wrapped plain text (names and arguments come from an archive: never markup), selectable so a
// command can be copied and looked up.
QLabel *launchSheetLabel(const QString &text, const QFont &font, const QColor &color, const QString &objectName)
{
    QLabel *label = vantoPlainLabel(new QLabel, text, font, color);
    label->setObjectName(objectName);
    // Wrapping makes the label's height depend on its width, which the sheet's height at the end
    // of the constructor builds on.
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

// The order of the steps matters: the width is fixed first, the layout is filled next, and only
// then can the height be worked out. The confirmation is read only here, so later changes to it do
// not reach the sheet.
LaunchConfirmSheet::LaunchConfirmSheet(const Prompts::LaunchConfirmation &confirmation, VantoProductPalette palette,
                                       QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"launchConfirmSheet"_s);
    // Blocks the parent window, not the application's other top-level windows.
    setWindowModality(Qt::WindowModal);
    setWindowTitle(confirmation.title);
    setFixedWidth(launchSheetWidth);

    m_ground = new VantoGroundBackground(palette, this);
    // The ground covers the whole sheet, so it has to stay below its sibling widgets or it would
    // hide them.
    m_ground->lower();
    QVBoxLayout *stack = StudioWidgets::column(this, 14, {launchSheetInset, launchSheetInset, launchSheetInset, launchSheetInset});

    QHBoxLayout *header = StudioWidgets::row(nullptr, 12);
    header->addWidget(new VantoSymbolView(u"exclamationmark.triangle.fill"_s, 30, VantoGlassTokens::warning()), 0,
                      Qt::AlignTop);
    QVBoxLayout *titles = StudioWidgets::column(nullptr, 3);
    titles->addWidget(launchSheetLabel(confirmation.title, vantoSystemFont(15.5, QFont::Bold),
                                       VantoGlassTokens::textPrimary(), u"title"_s));
    titles->addWidget(launchSheetLabel(confirmation.message, vantoSystemFont(11.5), VantoGlassTokens::textSecondary(),
                                       u"message"_s));
    // The stretch of 1 gives the titles all the width the symbol leaves, so long names have the
    // most room before they wrap.
    header->addLayout(titles, 1);
    stack->addLayout(header);

    auto *cardContent = new QWidget;
    QVBoxLayout *lines = StudioWidgets::column(cardContent, 8);
    // The names count from zero, line0, line1 and so on, so a single line can be found by its
    // object name.
    for (qsizetype i = 0; i < confirmation.lines.size(); ++i)
        lines->addWidget(launchSheetLabel(confirmation.lines.at(i), vantoMonospaced(vantoSystemFont(12)),
                                          VantoGlassTokens::textPrimary(), u"line%1"_s.arg(i)));
    stack->addWidget(new VantoGlassCard(14, 14, cardContent));

    // Without a warning no strip is built, so no empty box or extra spacing is left behind.
    if (!confirmation.warning.isEmpty()) {
        auto *warning = new VantoGlassSurface(9, withOpacity(VantoGlassTokens::warning(), 0.14));
        warning->setObjectName(u"warning"_s);
        QHBoxLayout *warningRow = StudioWidgets::row(warning, 6, {9, 9, 9, 9});
        warningRow->addWidget(new VantoSymbolView(u"exclamationmark.triangle.fill"_s, 14, VantoGlassTokens::warning()), 0,
                              Qt::AlignTop);
        warningRow->addWidget(launchSheetLabel(confirmation.warning, vantoFont(VantoTextStyle::callout),
                                               VantoGlassTokens::warning(), u"warningText"_s),
                              1);
        stack->addWidget(warning);
    }

    // Cancel at the leading end, the confirming button at the trailing end, any other before it.
    const QStringList &labels = confirmation.buttons;
    // The list must have the confirming label first and Cancel last. With three labels cancelIndex
    // is 2, so the loop below builds one button, for position 1, and position 0 is built after it.
    const int cancelIndex = int(labels.size()) - 1;
    QHBoxLayout *buttons = StudioWidgets::row(nullptr, 8);
    auto *cancel = new VantoGlassButtonStyle(labels.value(cancelIndex));
    cancel->setObjectName(u"cancel"_s);
    buttons->addWidget(cancel);
    // Takes up the free width, which pushes the buttons added after it to the trailing end.
    buttons->addStretch();
    QList<QAbstractButton *> all{cancel};
    for (int i = 1; i < cancelIndex; ++i) {
        auto *other = new VantoGlassButtonStyle(labels.at(i));
        other->setObjectName(u"alternative%1"_s.arg(i));
        buttons->addWidget(other);
        // The position is captured by value because the loop is long over when the click comes. It
        // is stored before accept(), so it is already set when exec() returns.
        connect(other, &QAbstractButton::clicked, this, [this, i] {
            m_answer = i;
            accept();
        });
        all.append(other);
    }
    auto *confirm = new VantoProminentButton(labels.value(0), palette.accentColor(), 14, 7);
    confirm->setObjectName(u"confirm"_s);
    buttons->addWidget(confirm);
    all.append(confirm);
    for (QAbstractButton *button : all) {
        // Tab reaches the buttons, but a mouse click does not move the focus to them.
        button->setFocusPolicy(Qt::TabFocus);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    stack->addLayout(buttons);

    // Escape also ends in reject() in a QDialog. Neither way touches m_answer, which stays -1.
    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(confirm, &QAbstractButton::clicked, this, [this] {
        m_answer = 0;
        accept();
    });
    // As tall as its wrapped lines need at its width, no taller.
    if (const int height = stack->totalHeightForWidth(launchSheetWidth); height > 0)
        setFixedHeight(height);
}

void LaunchConfirmSheet::resizeEvent(QResizeEvent *event)
{
    // Uses rect() rather than the layout's area, so the background also fills the margins.
    m_ground->setGeometry(rect());
    QDialog::resizeEvent(event);
}
