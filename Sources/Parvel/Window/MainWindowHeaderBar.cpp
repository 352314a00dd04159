/*
 * Lays out the studio window's header and ties its controls to the view model. A small layout of
 * its own divides the width between a title group and a tool group, and mirrors them for
 * right-to-left languages. User input goes to the view model, and the search text comes back
 * through searchQueryChanged, so the field also follows changes made elsewhere. The groups are
 * built without their translated texts; applyLanguage fills these in, first from the constructor
 * and then on each language change. It must therefore run after both groups exist.
 */
#include "Parvel/Window/MainWindowHeaderBar.h"

#include "Parvel/ViewModel/CloneStudioViewModel.h"
#include "Parvel/Widgets/StudioWidgets.h"
#include "VantoKit/Chrome/VantoBrandMark.h"
#include "VantoKit/Chrome/VantoGlassButtonStyle.h"
#include "VantoKit/Chrome/VantoKeyEquivalent.h"
#include "VantoKit/Chrome/VantoMenuElement.h"
#include "VantoKit/Chrome/VantoPrimaryButtonStyle.h"
#include "VantoKit/Chrome/VantoVersionBadgeButton.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/FoundationUI/Symbols/VantoSymbolImage.h"
#include "VantoKit/FoundationUI/Text/VantoElidedLabel.h"
#include "VantoKit/FoundationUI/Text/VantoTextStyle.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The header's two groups: the tool group gets the room it wants first (down to its
// minimum), the title group the rest; at least `minimumGap` stays between them.
class HeaderBarLayout : public QLayout {
public:
    // Takes the title group first and the tool group second; setGeometry finds them by that order.
    // addWidget makes the parent own the widgets, while the layout owns only the items that wrap
    // them.
    HeaderBarLayout(QWidget *parent, QWidget *titleGroup, QWidget *toolGroup) : QLayout(parent)
    {
        setContentsMargins(0, 0, 0, 0);
        addWidget(titleGroup);
        addWidget(toolGroup);
    }
    // QLayout leaves the items to the subclass that stores them, so they are deleted here.
    ~HeaderBarLayout() override { qDeleteAll(m_items); }

    void addItem(QLayoutItem *item) override { m_items.append(item); }
    int count() const override { return int(m_items.size()); }
    // value() gives null for an index out of range, which is how Qt's walks over a layout find its
    // end.
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override
    {
        // The caller owns the item taken out; an index out of range gives null.
        return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
    }

    QSize sizeHint() const override { return total(&QLayoutItem::sizeHint); }
    QSize minimumSize() const override { return total(&QLayoutItem::minimumSize); }

    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        // Qt takes an item out of the layout when its widget goes away, and the two fixed
        // positions below would then not hold.
        if (m_items.size() != 2)
            return;
        QLayoutItem *title = m_items.at(0);
        QLayoutItem *tool = m_items.at(1);
        // The gap is set aside before anything is shared out, so it stays even when both groups
        // are short of room.
        const int room = rect.width() - MainWindowHeaderBar::minimumGap;
        // The tool group may grow past its hint by the 30 px between the search field's ideal and
        // greatest width. Take a tool hint of 500, a tool minimum of 455 and a title minimum of
        // 100. A header 700 wide has 692 to share, and the tool group stops at 530. At 600 it gets
        // 592 - 100 = 492. At 540 only 432 would be left, so it is held at 455 and the title group
        // drops to 77, below its own minimum.
        const int toolWidth = std::clamp(room - title->minimumSize().width(), tool->minimumSize().width(),
                                         std::min(tool->maximumSize().width(), tool->sizeHint().width() +
                                                  MainWindowHeaderBar::searchMaximumWidth -
                                                  MainWindowHeaderBar::searchIdealWidth));
        // The title group never gets more than its hint; spare width stays empty between the
        // groups. The lower bound of 0 keeps a very narrow header from giving a negative width.
        const int titleWidth = std::max(0, std::min(title->sizeHint().width(), room - toolWidth));
        // Positions are worked out as if reading left to right, and visualRect mirrors them for a
        // right-to-left parent. Each group is centred vertically at its hinted height: 30 px in a
        // 52 px header starts 11 px down.
        const auto place = [&](QLayoutItem *item, int x, int width) {
            const int height = std::min(rect.height(), item->sizeHint().height());
            QRect frame(x, rect.top() + (rect.height() - height) / 2, width, height);
            item->setGeometry(QStyle::visualRect(parentWidget()->layoutDirection(), rect, frame));
        };
        place(title, rect.left(), titleWidth);
        // QRect::right() is the last pixel inside, hence the + 1 to reach the edge.
        place(tool, rect.right() + 1 - toolWidth, toolWidth);
    }

private:
    // Adds up the widths and the gap and takes the greater height; the member pointer picks hint
    // or minimum. Groups of 200 and 500 give 708.
    QSize total(QSize (QLayoutItem::*size)() const) const
    {
        QSize sum(MainWindowHeaderBar::minimumGap, 0);
        for (const QLayoutItem *item : m_items) {
            const QSize part = (item->*size)();
            sum.rwidth() += part.width();
            sum.setHeight(std::max(sum.height(), part.height()));
        }
        return sum;
    }

    // Owned here: the title group's item, then the tool group's.
    QList<QLayoutItem *> m_items;
};

// The search field's ground: surface2 in a rounded rectangle with a subtle border.
class SearchFieldFrame : public QWidget {
public:
    using QWidget::QWidget;
    // The width is fixed at the ideal whatever the field holds, because HeaderBarLayout adds the
    // step from ideal to maximum on top of this hint. The height comes from the row inside.
    QSize sizeHint() const override
    {
        return {MainWindowHeaderBar::searchIdealWidth, QWidget::sizeHint().height()};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(VantoGlassTokens::borderSubtle(), 1));
        painter.setBrush(VantoGlassTokens::surface2());
        // The half-pixel inset puts the 1 px border on pixel centres; on the bare rectangle half
        // of it would fall outside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
};

// Makes a button with an empty title. Its meaning is told by the tooltip, which applyLanguage
// sets.
QAbstractButton *symbolOnlyButton(const QString &objectName, const QString &symbol, QWidget *parent)
{
    auto *button = new VantoGlassButtonStyle(QString(), false, parent);
    button->setObjectName(objectName);
    button->setSymbol(symbol);
    return button;
}

} // namespace

MainWindowHeaderBar::MainWindowHeaderBar(CloneStudioViewModel &viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
{
    setObjectName(u"headerBar"_s);
    // The two groups may be built in either order, as C++ does not fix the order of arguments;
    // neither may rely on members the other sets.
    new HeaderBarLayout(this, makeTitleGroup(), makeToolGroup());
    connect(&m_viewModel, &CloneStudioViewModel::languageChanged, this, &MainWindowHeaderBar::applyLanguage);
    connect(&m_viewModel, &CloneStudioViewModel::searchQueryChanged, this, &MainWindowHeaderBar::showSearchQuery);
    applyLanguage();
    showSearchQuery();
}

// Builds the brand mark, the title and the subtitle. The version badge is missing here because it
// depends on the language: applyLanguage puts it into m_titleLine.
QWidget *MainWindowHeaderBar::makeTitleGroup()
{
    auto *group = new QWidget(this);
    group->setObjectName(u"headerTitleGroup"_s);
    QHBoxLayout *row = StudioWidgets::row(group, 9);
    row->addWidget(new VantoBrandMark(24, VantoBrandMarkStyle::app(VantoAppIdentity::parvel)));

    QVBoxLayout *texts = StudioWidgets::column(nullptr, 1);
    QHBoxLayout *titleLine = StudioWidgets::row(nullptr, 7);
    QLabel *title = StudioWidgets::label(u"headerTitle"_s, vantoSystemFont(15.5, QFont::Bold), VantoGlassTokens::textPrimary());
    title->setText(u"Parvel"_s);
    // The title keeps its full size, so a lack of width is taken up by the eliding subtitle.
    title->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    titleLine->addWidget(title);
    m_titleLine = titleLine;
    // Holds the title, and the badge later inserted before this stretch, at the leading edge.
    titleLine->addStretch();
    texts->addLayout(titleLine);
    m_subtitle = new VantoElidedLabel;
    m_subtitle->setObjectName(u"headerSubtitle"_s);
    m_subtitle->setFont(vantoSystemFont(10.5));
    StudioWidgets::setTextColor(m_subtitle, VantoGlassTokens::textSecondary());
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    return group;
}

QWidget *MainWindowHeaderBar::makeSearchField()
{
    auto *frame = new SearchFieldFrame;
    frame->setObjectName(u"searchField"_s);
    frame->setMinimumWidth(searchMinimumWidth);
    // Together with the minimum this lets the field move between 150 and 225 px; it is the part of
    // the tool group that takes up changes in width.
    frame->setMaximumWidth(searchMaximumWidth);
    frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // 5.5 px above and below: the half pixel goes to the bottom.
    QHBoxLayout *row = StudioWidgets::row(frame, 6, {9, 5, 9, 6});
    QWidget *glass = StudioWidgets::symbol(u"magnifyingglass"_s, 11.5, VantoGlassTokens::textMuted());
    glass->setObjectName(u"searchIcon"_s);
    row->addWidget(glass);
    m_searchText = new QLineEdit;
    m_searchText->setObjectName(u"searchText"_s);
    m_searchText->setFrame(false);
    m_searchText->setFont(vantoSystemFont(12));
    // Switches off the focus ring that macOS would draw around the bare line edit inside the
    // frame.
    m_searchText->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_searchText->setStyleSheet(u"QLineEdit { background: transparent; color: rgba(255,255,255,245); border: none; padding: 0; }"_s);
    row->addWidget(m_searchText, 1);
    auto *clear = new QToolButton;
    clear->setObjectName(u"clearSearchButton"_s);
    clear->setAutoRaise(true);
    clear->setIcon(VantoSymbolImage::icon(u"xmark.circle.fill"_s, QColor(255, 255, 255, 128)));
    const int clearSide = VantoSymbolImage::sizeFor(vantoSystemFont(11));
    clear->setIconSize({clearSide, clearSide});
    clear->setCursor(Qt::PointingHandCursor);
    clear->setStyleSheet(u"QToolButton { border: none; background: transparent; color: rgba(255,255,255,128); padding: 0; }"_s);
    row->addWidget(clear);
    m_clearSearch = clear;

    // The line edit has no signal for gaining focus, so eventFilter watches its events.
    m_searchText->installEventFilter(this);
    // textEdited comes from the user's typing and not from setText, so showSearchQuery can write
    // to the field without sending the text back to the view model.
    connect(m_searchText, &QLineEdit::textEdited, &m_viewModel, &CloneStudioViewModel::setSearchQuery);
    // Clears the query in the view model rather than the field; the field and this button follow
    // through showSearchQuery.
    connect(clear, &QToolButton::clicked, this, [this] { m_viewModel.setSearchQuery(QString()); });
    return frame;
}

// Tells the view model when the search field gains or loses focus. The event is passed on to the
// base class and not swallowed, so the line edit still handles its own focus.
bool MainWindowHeaderBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_searchText && event->type() == QEvent::FocusIn)
        m_viewModel.prepareSearch();
    else if (watched == m_searchText && event->type() == QEvent::FocusOut)
        m_viewModel.searchFieldLeft();
    return QWidget::eventFilter(watched, event);
}

QWidget *MainWindowHeaderBar::makeToolGroup()
{
    auto *group = new QWidget(this);
    group->setObjectName(u"headerToolGroup"_s);
    QHBoxLayout *row = StudioWidgets::row(group, 7);
    row->addWidget(makeSearchField());

    m_doctor = symbolOnlyButton(u"doctorButton"_s, u"stethoscope"_s, group);
    // Every press starts another check.
    connect(m_doctor, &QAbstractButton::clicked, this, [this] { m_viewModel.runDoctorAudit(); });
    m_webApp = new VantoGlassButtonStyle({}, false, group);
    m_webApp->setObjectName(u"webAppButton"_s);
    connect(m_webApp, &QAbstractButton::clicked, this,
            [this] { m_viewModel.openCreateWizard(CloneKind::webApp, std::nullopt); });
    m_newClone = new VantoPrimaryButtonStyle({}, group);
    m_newClone->setObjectName(u"newCloneButton"_s);
    connect(m_newClone, &QAbstractButton::clicked, this,
            [this] { m_viewModel.openCreateWizard(CloneKind::appInstance, std::nullopt); });
    m_settings = symbolOnlyButton(u"settingsButton"_s, u"gearshape.fill"_s, group);
    connect(m_settings, &QAbstractButton::clicked, this, [this] { m_viewModel.setShowSettingsSheet(true); });
    // The list's type is spelled out because the four pointers have different static types, from
    // which no common one would be deduced.
    for (QAbstractButton *button : std::initializer_list<QAbstractButton *>{m_doctor, m_webApp, m_newClone, m_settings}) {
        // Buttons of fixed size leave the search field as the only part of the row that can shrink
        // or grow.
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        row->addWidget(button);
    }
    return group;
}

// Writes every text that depends on the language. It may run any number of times: the badge is
// replaced and the other texts are overwritten.
void MainWindowHeaderBar::applyLanguage()
{
    const VantoLanguage language = m_viewModel.language();
    // The badge speaks the language it was made in: a new language gets a new badge.
    delete m_versionBadge;
    m_versionBadge = new VantoVersionBadgeButton(u"Parvel"_s, VantoAppVersion::current(), &m_viewModel.logger(),
                                                 VantoProductPalette::deepCobalt, language, false, true);
    m_versionBadge->setObjectName(u"versionBadgeButton"_s);
    // Position 1 lies between the title and the stretch. A deleted widget leaves its layout by
    // itself, so the position is the same each time; on the first run there is no badge and
    // deleting null does nothing.
    m_titleLine->insertWidget(1, m_versionBadge);
    m_subtitle->setText(vantoText(u"Multi-Instance App Cloner & Web Apps"_s, u"Çoklu Örnek Uygulama Klonlayıcı ve Web Uygulamaları"_s, language));
    m_searchText->setPlaceholderText(vantoText(u"Search clones or apps…"_s, u"Klon veya uygulama ara…"_s, language));
    // The keys of the menu commands behind the buttons, as the menus show them.
    const auto keys = [](const QString &key, quint64 modifiers) {
        // Gives the shortcut in brackets with a space before it, ready to follow a tooltip.
        // PortableText spells the keys the same way on every platform.
        return u" ("_s + vantoShortcut(key, modifiers).toString(QKeySequence::PortableText) + u')';
    };
    constexpr quint64 command = VantoModifier::command;
    constexpr quint64 commandShift = VantoModifier::command | VantoModifier::shift;
    m_doctor->setToolTip(vantoText(u"System Check (Doctor) — Verify shortcuts and profiles"_s,
                                   u"Sistem Denetimi — Kısayol ve profilleri doğrula"_s, language) +
                         keys(u"d"_s, commandShift));
    StudioWidgets::setSymbolTitle(m_webApp, u"globe"_s, vantoText(u"Web App"_s, u"Web Uygulaması"_s, language));
    m_webApp->setToolTip(vantoText(u"Turn any website into an isolated standalone app"_s,
                                   u"Herhangi bir web sitesini izole uygulamaya dönüştür"_s, language) +
                         keys(u"n"_s, commandShift));
    StudioWidgets::setSymbolTitle(m_newClone, u"plus.square.on.square"_s, vantoText(u"New Clone"_s, u"Yeni Klon"_s, language));
    m_newClone->setToolTip(vantoText(u"Clone any app 1, 2, 3+ times side-by-side"_s,
                                     u"Herhangi bir uygulamayı yan yana 1, 2, 3+ kez klonla"_s, language) +
                           keys(u"n"_s, command));
    m_settings->setToolTip(vantoText(u"Settings, Language & Logs"_s, u"Ayarlar, Dil ve Loglar"_s, language) +
                           keys(u","_s, command));
    // New texts change the width the groups ask for, so the surrounding layout is told to measure
    // again.
    updateGeometry();
}

// Brings the field and its clear button in line with the view model's query, whether it was typed
// here or set elsewhere.
void MainWindowHeaderBar::showSearchQuery()
{
    const QString &query = m_viewModel.searchQuery();
    // While the user types, the field already holds the query. Setting it again would move the
    // cursor to the end and drop the undo history.
    if (m_searchText->text() != query)
        m_searchText->setText(query);
    m_clearSearch->setVisible(!query.isEmpty());
}
