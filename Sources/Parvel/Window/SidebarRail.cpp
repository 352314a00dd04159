/*
 * Shows the sidebar: a column of section buttons in two groups, with a card for the shortcuts
 * folder at the bottom. The buttons come from one table, which fixes their order, symbols and
 * titles in both languages. A click only tells the view model; its signals then lead to refresh,
 * which reads everything again and hands each button its title, count and selection. SidebarButton
 * draws itself from that state. Its measuring methods work in left-to-right coordinates, and
 * painting mirrors the result for right-to-left languages.
 */
#include "Parvel/Window/SidebarRail.h"

#include "Parvel/ViewModel/CloneStudioViewModel.h"
#include "Parvel/Widgets/StudioWidgets.h"
#include "VantoKit/Foundation/Design/VantoMonospacedFont.h"
#include "VantoKit/FoundationUI/Design/VantoFocusMark.h"
#include "VantoKit/FoundationUI/Design/VantoRowBands.h"
#include "VantoKit/Chrome/VantoGlassButtonStyle.h"
#include "VantoKit/Chrome/VantoGlassCard.h"
#include "VantoKit/Foundation/Design/VantoColor.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/Foundation/Design/VantoProductPalette.h"
#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/Foundation/Localization/VantoTextDirection.h"
#include "VantoKit/FoundationUI/Symbols/VantoSymbolImage.h"
#include "VantoKit/FoundationUI/Text/VantoElidedLabel.h"
#include "VantoKit/FoundationUI/Text/VantoTextStyle.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// These four measures are shared by the size hint, the capsule, the title area and the painting;
// the parts line up because all of them start from the same values.
constexpr int entryHorizontalPadding = 10;
constexpr int entryVerticalPadding = 7;
constexpr int iconWidth = 18;
constexpr int spacing = 8;

// One row of the sidebar. The texts are plain pointers to literals, so the whole table can be
// constexpr.
struct Entry {
    CloneSidebarSection section;
    const char16_t *symbol;
    const char16_t *english;
    const char16_t *turkish;
};

// In the sidebar's order, which is not the declaration order of the sections.
constexpr Entry entries[] = {
    {CloneSidebarSection::allClones, u"square.on.square.fill", u"All Clones", u"Tüm Klonlar"},
    {CloneSidebarSection::appClones, u"app.badge.checkmark.fill", u"App Clones", u"Uygulama Klonları"},
    {CloneSidebarSection::webApps, u"globe", u"Web Apps", u"Web Uygulamaları"},
    {CloneSidebarSection::runningNow, u"bolt.circle.fill", u"Running Now", u"Çalışanlar"},
    {CloneSidebarSection::installedApps, u"square.grid.2x2.fill", u"Installed Apps", u"Kurulu Uygulamalar"},
    {CloneSidebarSection::groups, u"rectangle.stack.fill", u"Workspace Groups", u"Çalışma Grupları"},
};

// Makes the heading without text; refresh sets it in the current language.
QLabel *groupHeader(const QString &objectName)
{
    QLabel *header = StudioWidgets::label(objectName, vantoSystemFont(10, QFont::Bold), VantoGlassTokens::textMuted());
    return header;
}

// Wraps content in a box with its own margins, since the rail's column has one spacing for all its
// rows. The box becomes the content's parent.
QWidget *padded(QWidget *content, int left, int top, int right, int bottom)
{
    auto *box = new QWidget;
    QVBoxLayout *layout = StudioWidgets::column(box, 0, {left, top, right, bottom});
    layout->addWidget(content);
    return box;
}

} // namespace

SidebarButton::SidebarButton(CloneSidebarSection section, const QString &symbol, QWidget *parent)
    : QAbstractButton(parent)
    , m_section(section)
    , m_symbol(symbol)
{
    setObjectName(u"sidebarButton_"_s + rawValue(section));
    setCursor(Qt::PointingHandCursor);
    // The button is reached with the Tab key but does not take the focus when clicked.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SidebarButton::setState(const QString &title, int count, bool green, bool selected)
{
    // refresh calls this for every button after any change, so a button whose state is the same
    // skips the new tooltip and the repaint.
    if (title == text() && count == m_count && green == m_green && selected == m_selected)
        return;
    setText(title);
    m_count = count;
    m_green = green;
    m_selected = selected;
    // Comes after the fields are set, because the measuring behind it reads the count and the
    // selection.
    updateToolTip();
    update();
}

// Digits of equal width keep the capsule's size the same when, say, 12 becomes 17.
QFont SidebarButton::countFont() const { return vantoMonospaced(vantoSystemFont(10.5, QFont::DemiBold)); }

QSize SidebarButton::sizeHint() const
{
    // Measured in the heavier weight even when not selected, so selecting an entry does not change
    // its size. The 4 px are the capsule's extra height, as in countCapsule. A title line of 15
    // and a count line of 13 give max(15, 17) + 14 = 31.
    const int line = std::max(QFontMetrics(vantoSystemFont(12.5, QFont::DemiBold)).height(),
                              QFontMetrics(countFont()).height() + 4);
    return {entryHorizontalPadding * 2 + iconWidth + spacing + QFontMetrics(vantoSystemFont(12.5, QFont::DemiBold)).horizontalAdvance(text()),
            line + entryVerticalPadding * 2};
}

// The capsule around the count, at the right edge of the content in left-to-right coordinates. A
// count below 1 gives a capsule of no width at that edge.
QRectF SidebarButton::countCapsule() const
{
    const QRect content = rect().adjusted(entryHorizontalPadding, entryVerticalPadding, -entryHorizontalPadding, -entryVerticalPadding);
    if (m_count < 1)
        return QRectF(content.right() + 1, content.top(), 0, content.height());
    const QFontMetricsF metrics(countFont());
    const qreal capsuleWidth = metrics.horizontalAdvance(QString::number(m_count)) + 13;
    // In a button 200 wide the content ends at 190; digits 12 wide make a capsule of 25 that
    // starts at 165.
    return QRectF(content.right() + 1 - capsuleWidth, content.center().y() - (metrics.height() + 4) / 2, capsuleWidth,
                  metrics.height() + 4);
}

// The room between the icon and the capsule, or up to the content's edge when there is no count.
// With a button 200 wide the title starts at 36. A capsule at 165 leaves it 157 - 36 = 121, and
// without a count it has 190 - 36 = 154.
QRect SidebarButton::titleArea() const
{
    const QRect content = rect().adjusted(entryHorizontalPadding, entryVerticalPadding, -entryHorizontalPadding, -entryVerticalPadding);
    const int trailing = m_count >= 1 ? int(countCapsule().left()) - spacing : content.right() + 1;
    const int left = content.left() + iconWidth + spacing;
    return QRect(left, content.top(), trailing - left, content.height());
}

QFont SidebarButton::titleFont() const
{
    // A title a little wider than its room (fonts run wider here than the design's) is set a
    // little smaller rather than cut; only a much longer one is cut.
    QFont font = vantoSystemFont(12.5, m_selected ? QFont::DemiBold : QFont::Medium);
    // Tries 12 and then 11 px and stops at the first that fits. With 121 px of room, a title 125
    // wide at 12.5 and 120 wide at 12 stays at 12. One still too wide at 11 keeps that size and is
    // elided when painted.
    for (int size = 12; size >= 11 && QFontMetrics(font).horizontalAdvance(text()) > titleArea().width(); --size)
        font.setPixelSize(size);
    return font;
}

// Offers the full title as a tooltip only when it is cut. It measures with the same font and room
// as paintEvent, so the tooltip agrees with what is drawn.
void SidebarButton::updateToolTip()
{
    const QFont font = titleFont();
    const bool cut = QFontMetrics(font).horizontalAdvance(text()) > titleArea().width();
    setToolTip(cut ? text() : QString());
}

void SidebarButton::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    // The room for the title depends on the width, so whether it is cut has to be decided again.
    updateToolTip();
}

void SidebarButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // A painter starts in the application's direction, not the widget's: "leading" is the widget's.
    painter.setLayoutDirection(layoutDirection());
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so that the 1 px border falls on whole pixels.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_selected) {
        painter.setPen(QPen(VantoGlassTokens::borderSubtle(), 1));
        painter.setBrush(VantoGlassTokens::surface2());
        VantoRowBands::paint(painter, box, [&](QPainter &into) { into.drawRoundedRect(box, 8, 8); });
    }
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Mirrors a left-to-right rectangle within the button when the layout runs right to left.
    const auto visual = [&](const QRect &logical) { return QStyle::visualRect(layoutDirection(), rect(), logical); };
    const QRect content = rect().adjusted(entryHorizontalPadding, entryVerticalPadding, -entryHorizontalPadding, -entryVerticalPadding);

    const QColor accent = VantoProductPalette(VantoProductPalette::deepCobalt).accentColor();
    const int side = VantoSymbolImage::sizeFor(vantoSystemFont(12.5, QFont::Medium));
    // Centres the symbol in its 18 px column, so titles start at the same place whatever the
    // symbol's size: a symbol of 14 gets 2 px on each side.
    const QRect icon(content.left() + (iconWidth - side) / 2, content.top() + (content.height() - side) / 2, side, side);
    // Green goes before the accent: the entry stays green while it is selected too.
    VantoSymbolImage::paint(painter, m_symbol, visual(icon),
                            m_green ? VantoGlassTokens::success() : m_selected ? accent : VantoGlassTokens::textSecondary());

    if (m_count >= 1) {
        const QString digits = QString::number(m_count);
        const QRectF capsule = countCapsule();
        // Mirrored by hand, because QStyle::visualRect takes whole pixels and the capsule's edges
        // may be fractions. In a button 200 wide, a capsule from 165 to 190 moves to 10 to 35.
        const QRectF shown = rtl ? QRectF(width() - capsule.right(), capsule.top(), capsule.width(), capsule.height()) : capsule;
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_green ? withAlpha(VantoGlassTokens::success(), 0.18) : VantoGlassTokens::surface2());
        VantoRowBands::paint(painter, shown, [&](QPainter &into) { into.drawRoundedRect(shown, shown.height() / 2, shown.height() / 2); });
        painter.setFont(countFont());
        painter.setPen(m_green ? VantoGlassTokens::success() : VantoGlassTokens::textSecondary());
        painter.drawText(shown, Qt::AlignCenter, digits);
    }

    const QRect titleRect = titleArea();
    const QFont font = titleFont();
    painter.setFont(font);
    painter.setPen(m_selected ? VantoGlassTokens::textPrimary() : VantoGlassTokens::textSecondary());
    // The text is shortened to the width of the unmirrored area, which mirroring does not change.
    // AlignLeading follows the direction given to the painter above.
    painter.drawText(visual(titleRect), Qt::AlignVCenter | Qt::AlignLeading,
                     vantoShownIn(layoutDirection(), QFontMetrics(font).elidedText(text(), Qt::ElideRight, titleRect.width())));
    // Painted last, so that the mark lies over the ground and the text.
    if (VantoFocusMark::isShown(this))
        VantoFocusMark::paint(painter, rect(), 8);
}

SidebarRail::SidebarRail(CloneStudioViewModel &viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
{
    setObjectName(u"sidebarRail"_s);
    setFixedWidth(width);
    QVBoxLayout *column = StudioWidgets::column(this, 6);

    m_workspaceHeader = groupHeader(u"workspaceHeader"_s);
    column->addWidget(padded(m_workspaceHeader, 12, 14, 12, 2));
    for (const Entry &entry : entries) {
        // The second group begins with this section: a divider and its heading go in before the
        // button. m_discoverHeader is set only here and refresh uses it unchecked, so the table
        // must keep an entry for installedApps.
        if (entry.section == CloneSidebarSection::installedApps) {
            QWidget *line = StudioWidgets::divider(Qt::Horizontal);
            column->addWidget(padded(line, 10, 6, 10, 6));
            m_discoverHeader = groupHeader(u"discoverHeader"_s);
            column->addWidget(padded(m_discoverHeader, 12, 0, 12, 2));
        }
        auto *button = new SidebarButton(entry.section, QString::fromUtf16(entry.symbol));
        // The section is captured by value, as the loop's reference ends with each turn. The
        // button does not mark itself as selected; that comes back through selectedSectionChanged
        // and refresh.
        connect(button, &QAbstractButton::clicked, this, [this, section = entry.section] { m_viewModel.setSelectedSection(section); });
        m_buttons.append(button);
        column->addWidget(padded(button, 8, 0, 8, 0));
    }
    // Takes up the spare height and so pushes the folder card to the bottom.
    column->addStretch(1);

    auto *cardContent = new QWidget;
    QVBoxLayout *card = StudioWidgets::column(cardContent, 6);
    QHBoxLayout *headingRow = StudioWidgets::row(nullptr, 6);
    QWidget *folderIcon = StudioWidgets::symbol(u"folder.badge.gearshape"_s, 11.5,
                                               VantoProductPalette(VantoProductPalette::deepCobalt).accentColor());
    folderIcon->setObjectName(u"folderCardIcon"_s);
    headingRow->addWidget(folderIcon);
    m_folderHeading = StudioWidgets::label(u"folderCardHeading"_s, vantoSystemFont(11, QFont::DemiBold), VantoGlassTokens::textPrimary());
    headingRow->addWidget(m_folderHeading, 1);
    card->addLayout(headingRow);
    m_folderName = new VantoElidedLabel;
    m_folderName->setObjectName(u"folderCardName"_s);
    m_folderName->setFont(vantoMonospaced(vantoSystemFont(10.5, QFont::Normal)));
    StudioWidgets::setTextColor(m_folderName, VantoGlassTokens::textSecondary());
    card->addWidget(m_folderName);
    // Both card buttons start without a title; refresh gives them symbol and text.
    m_openFolder = new VantoGlassButtonStyle({});
    m_openFolder->setObjectName(u"openShortcutsFolderButton"_s);
    connect(m_openFolder, &QAbstractButton::clicked, this, [this] { m_viewModel.revealOutputFolder(); });
    m_importBackup = new VantoGlassButtonStyle({});
    m_importBackup->setObjectName(u"importBackupButton"_s);
    connect(m_importBackup, &QAbstractButton::clicked, this, [this] { m_viewModel.importCloneBackup(); });
    for (QAbstractButton *button : {m_openFolder, m_importBackup}) {
        button->setFont(vantoSystemFont(11, QFont::Medium));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        card->addWidget(button);
    }
    QWidget *folderCard = new VantoGlassCard(10, 11, cardContent);
    folderCard->setObjectName(u"shortcutsFolderCard"_s);
    column->addWidget(padded(folderCard, 10, 10, 10, 10));

    // Whichever of these signals comes, the whole rail is refreshed. The list compiles because the
    // signals share one type; a signal with other parameters needs its own connect.
    for (auto signal : {&CloneStudioViewModel::clonesChanged, &CloneStudioViewModel::groupsChanged,
                        &CloneStudioViewModel::installedAppsChanged, &CloneStudioViewModel::runtimeStatusesChanged,
                        &CloneStudioViewModel::selectedSectionChanged, &CloneStudioViewModel::settingsChanged,
                        &CloneStudioViewModel::languageChanged})
        connect(&m_viewModel, signal, this, &SidebarRail::refresh);
    // Fills in the texts and counts before any signal has come.
    refresh();
}

// Gives the last part of a path for display. Cleaning first removes a trailing slash, after which
// fileName would find nothing: "/home/me/Apps/" gives "Apps". The root "/" has no last part and is
// shown as it is.
QString SidebarRail::folderName(const QString &path)
{
    const QString clean = QDir::cleanPath(path);
    const QString name = QFileInfo(clean).fileName();
    return name.isEmpty() ? clean : name;
}

// Reads the whole state from the view model and writes it to the rail. It is cheap to repeat, as
// setState ignores a button that has not changed.
void SidebarRail::refresh()
{
    const VantoLanguage language = m_viewModel.language();
    const int running = m_viewModel.runningCount();
    for (SidebarButton *button : std::as_const(m_buttons)) {
        const CloneSidebarSection section = button->section();
        // The result is used without checking for the end: the buttons were made from this same
        // table, so the section is always found.
        const auto entry = std::find_if(std::begin(entries), std::end(entries), [&](const Entry &e) { return e.section == section; });
        int count = 0;
        switch (section) {
        case CloneSidebarSection::allClones: count = int(m_viewModel.clones().size()); break;
        case CloneSidebarSection::appClones: count = m_viewModel.appCloneCount(); break;
        case CloneSidebarSection::webApps: count = m_viewModel.webAppCount(); break;
        case CloneSidebarSection::runningNow: count = running; break;
        case CloneSidebarSection::installedApps: count = int(m_viewModel.installedApps().size()); break;
        case CloneSidebarSection::groups: count = int(m_viewModel.groups().size()); break;
        }
        // Only the runningNow entry can turn green, and only while its count is above 0.
        button->setState(vantoText(QString::fromUtf16(entry->english), QString::fromUtf16(entry->turkish), language), count,
                         section == CloneSidebarSection::runningNow && running > 0, m_viewModel.selectedSection() == section);
    }
    m_workspaceHeader->setText(vantoText(u"WORKSPACE"_s, u"ÇALIŞMA ALANI"_s, language));
    m_discoverHeader->setText(vantoText(u"DISCOVER & LAUNCH"_s, u"KEŞFET & BAŞLAT"_s, language));
    m_folderHeading->setText(vantoText(u"Shortcuts Folder"_s, u"Kısayollar Klasörü"_s, language));
    m_folderName->setText(folderName(m_viewModel.settings().defaultOutputDirectoryPath));
    StudioWidgets::setSymbolTitle(m_openFolder, u"arrow.up.forward.square"_s,
                                 vantoText(u"Open in File Manager"_s, u"Dosya Yöneticisinde Aç"_s, language));
    StudioWidgets::setSymbolTitle(m_importBackup, u"square.and.arrow.down"_s,
                                 vantoText(u"Import Backup…"_s, u"Yedekten Aktar…"_s, language));
}

void SidebarRail::paintEvent(QPaintEvent *)
{
    // Darkens what lies behind the rail with black at 14 percent: 0.14 * 255 = 35.7, rounded to an
    // alpha of 36. The temporary painter ends with the statement.
    QPainter(this).fillRect(rect(), QColor(0, 0, 0, qRound(0.14 * 255)));
}
