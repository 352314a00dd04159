#include "Parvel/Sheets/LaunchConfirmSheet.h"

#include "Parvel/Widgets/StudioWidgets.h"
#include "VantoKit/Chrome/VantoGlassButtonStyle.h"
#include "VantoKit/Chrome/VantoGlassCard.h"
#include "VantoKit/Chrome/VantoGlassSurface.h"
#include "VantoKit/Chrome/VantoGroundBackground.h"
#include "VantoKit/Chrome/VantoProminentButton.h"
#include "VantoKit/Foundation/Design/VantoColor.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/Foundation/Design/VantoMonospacedFont.h"
#include "VantoKit/FoundationUI/Localization/VantoLanguageEnvironment.h"
#include "VantoKit/FoundationUI/Symbols/VantoSymbolView.h"
#include "VantoKit/FoundationUI/Text/VantoPlainLabel.h"
#include "VantoKit/FoundationUI/Text/VantoTextStyle.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int launchSheetWidth = 560;
constexpr int launchSheetInset = 18;
// Room left on the screen for the window's frame and title bar.
constexpr int launchSheetFrameAllowance = 48;

// Wrapped plain text (names and arguments come from an archive: never markup), selectable so a
// command can be copied and looked up.
QLabel *launchSheetLabel(const QString &text, const QFont &font, const QColor &color, const QString &objectName)
{
    QLabel *label = vantoPlainLabel(new QLabel, text, font, color);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

LaunchConfirmSheet::LaunchConfirmSheet(const Prompts::LaunchConfirmation &confirmation, VantoProductPalette palette,
                                       QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"launchConfirmSheet"_s);
    setWindowModality(Qt::WindowModal);
    setWindowTitle(confirmation.title);
    setFixedWidth(launchSheetWidth);
    // A window of its own: the language's direction and locale, so its buttons mirror too.
    vantoLocaleEnvironment(this, confirmation.language);
    vantoContentLayoutDirection(this, confirmation.language);

    m_ground = new VantoGroundBackground(palette, this);
    m_ground->lower();
    m_stack = StudioWidgets::column(this, 14, {launchSheetInset, launchSheetInset, launchSheetInset, launchSheetInset});

    QHBoxLayout *header = StudioWidgets::row(nullptr, 12);
    header->addWidget(new VantoSymbolView(u"exclamationmark.triangle.fill"_s, 30, VantoGlassTokens::warning()), 0,
                      Qt::AlignTop);
    QVBoxLayout *titles = StudioWidgets::column(nullptr, 3);
    titles->addWidget(launchSheetLabel(confirmation.title, vantoSystemFont(15.5, QFont::Bold),
                                       VantoGlassTokens::textPrimary(), u"title"_s));
    titles->addWidget(launchSheetLabel(confirmation.message, vantoSystemFont(11.5), VantoGlassTokens::textSecondary(),
                                       u"message"_s));
    header->addLayout(titles, 1);
    m_stack->addLayout(header);

    // The review scrolls where the screen has no room for all of it; the buttons stay in view.
    auto *cardContent = new QWidget;
    QVBoxLayout *lines = StudioWidgets::column(cardContent, 8);
    for (qsizetype i = 0; i < confirmation.lines.size(); ++i)
        lines->addWidget(launchSheetLabel(confirmation.lines.at(i), vantoMonospaced(vantoSystemFont(12)),
                                          VantoGlassTokens::textPrimary(), u"line%1"_s.arg(i)));
    auto *card = new VantoGlassCard(14, 14, cardContent);
    m_review = new QScrollArea;
    m_review->setObjectName(u"review"_s);
    m_review->setFrameShape(QFrame::NoFrame);
    m_review->setWidgetResizable(true);
    m_review->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_review->viewport()->setAutoFillBackground(false);
    m_review->setStyleSheet(u"QScrollArea { background: transparent; }"_s);
    m_review->setWidget(card);
    card->setAutoFillBackground(false);
    m_stack->addWidget(m_review, 1);

    if (!confirmation.warning.isEmpty()) {
        auto *warning = new VantoGlassSurface(9, withOpacity(VantoGlassTokens::warning(), 0.14));
        warning->setObjectName(u"warning"_s);
        QHBoxLayout *warningRow = StudioWidgets::row(warning, 6, {9, 9, 9, 9});
        warningRow->addWidget(new VantoSymbolView(u"exclamationmark.triangle.fill"_s, 14, VantoGlassTokens::warning()), 0,
                              Qt::AlignTop);
        warningRow->addWidget(launchSheetLabel(confirmation.warning, vantoFont(VantoTextStyle::callout),
                                               VantoGlassTokens::warning(), u"warningText"_s),
                              1);
        m_stack->addWidget(warning);
    }

    // Cancel at the leading end, the confirming button at the trailing end, any other before
    // it; the row follows the language's direction. The default one (Return) is the one filled
    // with the accent: the safe choice looks like the choice.
    const QStringList &labels = confirmation.buttons;
    const int cancelIndex = int(labels.size()) - 1;
    const int defaultIndex = confirmation.defaultButton >= 0 && confirmation.defaultButton < cancelIndex
                                 ? confirmation.defaultButton
                                 : 0;
    QHBoxLayout *buttons = StudioWidgets::row(nullptr, 8);
    auto *cancel = new VantoGlassButtonStyle(labels.value(cancelIndex));
    cancel->setObjectName(u"cancel"_s);
    buttons->addWidget(cancel);
    buttons->addStretch();
    QList<QAbstractButton *> all{cancel};
    // From the trailing end inwards: the confirming button, then the others.
    QList<QAbstractButton *> answers;
    for (int i = 0; i < cancelIndex; ++i) {
        QAbstractButton *button = nullptr;
        if (i == defaultIndex)
            button = new VantoProminentButton(labels.at(i), palette.accentColor(), 14, 7);
        else
            button = new VantoGlassButtonStyle(labels.at(i));
        button->setObjectName(i == 0 ? u"confirm"_s : u"alternative%1"_s.arg(i));
        connect(button, &QAbstractButton::clicked, this, [this, i] {
            m_answer = i;
            accept();
        });
        answers.append(button);
    }
    for (qsizetype i = answers.size() - 1; i >= 0; --i) {
        buttons->addWidget(answers.at(i));
        all.append(answers.at(i));
    }
    for (QAbstractButton *button : all) {
        button->setFocusPolicy(Qt::TabFocus);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    m_default = answers.value(defaultIndex);
    m_buttons = all;
    m_stack->addLayout(buttons);

    connect(cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    fitTo(screen ? screen->availableGeometry() : QRect());
}

void LaunchConfirmSheet::fitTo(const QRect &area)
{
    // As tall as its wrapped lines need at its width, no taller, and never taller than the
    // screen's free area, frame included.
    const int reviewWidth = launchSheetWidth - 2 * launchSheetInset;
    const QWidget *card = m_review->widget();
    const int review = card->hasHeightForWidth() ? card->heightForWidth(reviewWidth) : card->sizeHint().height();
    int height = m_stack->totalHeightForWidth(launchSheetWidth) - m_review->sizeHint().height() + review;
    if (area.isValid())
        height = qMin(height, area.height() - launchSheetFrameAllowance);
    if (height > 0)
        setFixedHeight(height);
}

void LaunchConfirmSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_default)
        m_default->setFocus(Qt::OtherFocusReason);
}

void LaunchConfirmSheet::keyPressEvent(QKeyEvent *event)
{
    // Return presses the focused button, at first the safe one.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_default) {
        auto *focused = qobject_cast<QAbstractButton *>(focusWidget());
        (focused && m_buttons.contains(focused) ? focused : m_default.data())->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void LaunchConfirmSheet::resizeEvent(QResizeEvent *event)
{
    m_ground->setGeometry(rect());
    QDialog::resizeEvent(event);
}
