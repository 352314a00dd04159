/*
 * Shows one clone as a card and sends clicks on it to the view model. The widgets are made once;
 * each fill then writes the card's own copy of the record, together with the status, sizes and
 * Dock state held by the view model, into them. A new record, a changed fact and a changed
 * selection take separate paths, so that a selection costs no more than a repaint. Ground and icon
 * are painted from pictures in Qt's pixmap cache, under keys that name what the picture depends
 * on, so cards that look alike share one. Keys are remembered as pictures are drawn, and the list
 * lets go of those no longer needed when it is idle.
 */
#include "Parvel/Panes/CloneRowCard.h"

#include "Parvel/Panes/CloneRowContextMenu.h"
#include "Parvel/ViewModel/CloneStudioViewModel.h"
#include "Parvel/ViewModel/StudioText.h"
#include "Parvel/Widgets/StudioWidgets.h"
#include "ParvelCore/Model/IsolationStrategy.h"
#include "VantoKit/Chrome/VantoDot.h"
#include "VantoKit/Foundation/Design/VantoMonospacedFont.h"
#include "VantoKit/FoundationUI/Design/VantoGlassShape.h"
#include "VantoKit/FoundationUI/Design/VantoRowBands.h"
#include "VantoKit/Chrome/VantoGlassSurface.h"
#include "VantoKit/Chrome/VantoPrimaryButtonStyle.h"
#include "VantoKit/Chrome/VantoRoundedImage.h"
#include "VantoKit/Foundation/Design/VantoColor.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/Foundation/Localization/VantoPlatformTerms.h"
#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/Foundation/State/VantoAssign.h"
#include "VantoKit/FoundationUI/Text/VantoCapsuleTag.h"
#include "VantoKit/FoundationUI/Text/VantoElidedLabel.h"
#include "VantoKit/FoundationUI/Text/VantoTextStyle.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QPainterPath>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The star of a favourite has this colour; the star of other clones has a faded text colour.
const QColor amber(245, 158, 11);

// The grounds and icons put in the pixmap cache, to take out those no card draws any more.
QSet<QString> &cachedPictures()
{
    // QPixmapCache cannot list its keys, so they are noted here, for all cards together. A key may
    // outlive its picture, since Qt drops pictures by itself when the cache is full; removing such
    // a key later does nothing.
    static QSet<QString> keys;
    return keys;
}

// The picture the pixmap cache keeps under `key`, drawn by `draw` at the widget's size when
// the cache has none.
QPixmap cachedPicture(const QString &key, const QWidget &widget, const std::function<void(QPainter &)> &draw)
{
    QPixmap drawn;
    // A miss means the picture was never drawn or that Qt has dropped it since. Both end in a new
    // drawing, so nothing may rely on a picture still being in the cache.
    if (QPixmapCache::find(key, &drawn))
        return drawn;
    cachedPictures().insert(key);
    const qreal ratio = widget.devicePixelRatioF();
    // The pixmap is measured in device pixels: a 50 px icon at a ratio of 2 gets 100 x 100.
    // Setting the ratio on it afterwards lets the drawing code go on in the widget's own
    // coordinates.
    drawn = QPixmap(widget.size() * ratio);
    drawn.setDevicePixelRatio(ratio);
    // A new pixmap has undefined content. Without this fill, the area outside the rounded corners
    // would show it.
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    VantoRowBands::paint(painter, widget.rect(), draw);
    // The painter has to let go of the pixmap before the cache takes a share of it.
    painter.end();
    // The cache may refuse a picture larger than its limit. The card is still painted from the
    // local pixmap, and the picture is then drawn again at the next paint.
    QPixmapCache::insert(key, drawn);
    return drawn;
}

// The picture at the widget's corner, copied in bands: under a clip of several rectangles a
// copy is a fill too.
void paintPicture(QWidget &widget, const QPixmap &picture)
{
    QPainter painter(&widget);
    VantoRowBands::paint(painter, widget.rect(), [&](QPainter &into) { into.drawPixmap(0, 0, picture); });
}

} // namespace

// The clone's preview, 46 px with rounded corners and a shadow, and its status dot.
class CloneRowCard::CardIcon : public QWidget {
public:
    CardIcon(CloneStudioViewModel &viewModel, QWidget *parent) : QWidget(parent), m_viewModel(viewModel)
    {
        setObjectName(u"cardIcon"_s);
        // The 46 px picture needs room at its right and bottom: the shadow reaches down to 49 and
        // the status dot to 48 both ways.
        setFixedSize(50, 50);
    }
    void show(const CloneInstance &clone, bool running)
    {
        // The picture depends on the record and the running state, so a fill that changes neither,
        // such as one for a new size on disk, asks for no repaint. A new preview for the same
        // record passes this test unseen, which is why the card repaints the icon itself when a
        // preview is ready.
        if (clone == m_clone && running == m_running)
            return;
        m_clone = clone;
        m_running = running;
        update();
    }
    bool isRunning() const { return m_running; }
    // The key of the last paint, empty before the first one.
    const QString &pictureKey() const { return m_pictureKey; }

protected:
    // Drawn once per picture and state, for every card that shows them: scaling the preview
    // under its rounded clip took half a millisecond per card, and a report banner that moves
    // the list repaints every card (a change of order makes them anew).
    void paintEvent(QPaintEvent *) override
    {
        const QImage preview = m_viewModel.previewIcon(m_clone);
        // A new image has a new cache key, so a preview made again is drawn anew instead of found
        // under the old key. A missing preview has the key 0, so stopped clones without one share
        // the picture "cloneCardIcon:0:0:1" on a screen of ratio 1.
        m_pictureKey = u"cloneCardIcon:%1:%2:%3"_s.arg(preview.cacheKey()).arg(m_running).arg(devicePixelRatioF());
        paintPicture(*this, cachedPicture(m_pictureKey, *this, [&](QPainter &painter) { draw(painter, preview); }));
        // Whether the clone's own icon is on screen, not the placeholder: the end-to-end probe reads it.
        setProperty("iconShown", !preview.isNull());
    }

private:
    void draw(QPainter &painter, const QImage &preview) const
    {
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF icon(0, 0, 46, 46);
        painter.setPen(Qt::NoPen);
        // The alpha comes to 45 of 255 (0.35 x 0.5 x 255 = 44.6).
        painter.setBrush(QColor(0, 0, 0, qRound(0.35 * 255 * 0.5)));
        // The shadow is painted first, as a box 1 px larger on each side and moved down by 2, so
        // what remains of it under the picture is mainly its lower edge.
        painter.drawRoundedRect(icon.translated(0, 2).adjusted(-1, -1, 1, 1), 12, 12);
        vantoPaintRoundedImage(painter, icon, 11, preview, Qt::IgnoreAspectRatio, VantoGlassTokens::surface2());
        // The dot's box starts at 46 - 11 + 2 = 37 and ends at 48 on both axes, 2 px beyond the
        // picture's corner.
        const QRectF dot(icon.right() - 11 + 2, icon.bottom() - 11 + 2, 11, 11);
        painter.setBrush(m_running ? VantoGlassTokens::success() : withOpacity(QColor(Qt::gray), 0.55));
        painter.setPen(QPen(QColor(0, 0, 0, qRound(0.75 * 255)), 1.5));
        // The outline is 1.5 wide and centred on the ellipse. Drawing it in by half of that, 0.75,
        // keeps its outer edge within the 11 px box.
        painter.drawEllipse(dot.adjusted(0.75, 0.75, -0.75, -0.75));
    }

    CloneStudioViewModel &m_viewModel;
    CloneInstance m_clone;
    bool m_running = false;
    // Written by each paint, as only then is the preview asked for; the clean-up reads it to know
    // which icon picture to keep.
    QString m_pictureKey;
};

namespace {

TintedGlassButton *iconButton(const QString &objectName, const QString &symbol, const QColor &tint)
{
    auto *button = new TintedGlassButton({}, tint);
    button->setObjectName(objectName);
    button->setFont(vantoSystemFont(11.5));
    StudioWidgets::setSymbolTitle(button, symbol, {});
    return button;
}

} // namespace

CloneRowCard::CloneRowCard(CloneStudioViewModel &viewModel, const CloneInstance &clone, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_clone(clone)
{
    setObjectName(u"cloneRowCard"_s);
    // With hover on, Qt would repaint the whole card whenever the pointer enters or leaves it.
    setAttribute(Qt::WA_Hover, false);
    // The widgets must exist before the fill at the end of the constructor, which writes to nearly
    // all of them.
    build();
    // Also when a rebuild that keeps the preview's key (hue, label font) changed its picture.
    connect(&m_viewModel, &CloneStudioViewModel::previewIconReady, this, [this](const QUuid &id) {
        // The signal reaches each card made. The id is compared at that moment, so a card since
        // given to another clone answers for the one it shows now.
        if (id == m_clone.id)
            m_icon->update();
    });
    refresh();
}

QString CloneRowCard::text(const QString &en, const QString &tr) const { return vantoText(en, tr, m_viewModel.language()); }

// Gives text such as "Running PID 4321 · (memory) (3)". The launcher's id stands in where the
// child's is not known. Memory is left out at zero, and the number of processes is named from two
// on.
QString CloneRowCard::liveText(const CloneRuntimeStatus &status, VantoLanguage language)
{
    QString live = vantoText(u"Running"_s, u"Çalışıyor"_s, language) + u' ';
    if (status.childPID)
        live += u"PID "_s + QString::number(*status.childPID);
    else if (status.launcherPID)
        live += u"PID "_s + QString::number(*status.launcherPID);
    if (status.memoryBytes > 0)
        live += u" · "_s + StudioText::memorySize(status.memoryBytes, language);
    if (status.processCount >= 2)
        live += u" ("_s + QString::number(status.processCount) + u')';
    return live;
}

// The first tag is there for every clone: the web engine for a web app, the isolation strategy for
// others. The rest follow in a fixed order, so equal facts give equal lists, which the fill relies
// on to tell whether the pills must be made anew. The words are part of the list, so a change of
// language counts as a difference.
QList<std::pair<QString, QColor>> CloneRowCard::metaTags(const CloneInstance &clone, bool bundleMissing, VantoLanguage language)
{
    QList<std::pair<QString, QColor>> tags;
    if (clone.kind == CloneKind::webApp)
        tags.append({VantoPlatformTerms::webEngine(language), VantoGlassTokens::accentCyan()});
    else
        tags.append({shortBadge(clone.strategy, language), StudioWidgets::accent()});
    if (clone.proxy.isActiveAndValid())
        tags.append({displayName(clone.proxy.scheme), VantoGlassTokens::accentCyan()});
    if (clone.launchAtStartup)
        tags.append({vantoText(u"Startup"_s, u"Oto-Başlat"_s, language), VantoGlassTokens::success()});
    if (clone.eraseDataOnExit)
        tags.append({vantoText(u"Ephemeral"_s, u"Geçici"_s, language), VantoGlassTokens::warning()});
    if (clone.autoRestartOnExit)
        tags.append({vantoText(u"Auto-Restart"_s, u"Oto-Yeniden"_s, language), VantoGlassTokens::accentViolet()});
    if (bundleMissing)
        tags.append({vantoText(u"Missing Bundle"_s, u"Paket Eksik"_s, language), VantoGlassTokens::danger()});
    return tags;
}

// Makes the parts that stay for the card's whole life; what depends on the clone is left for the
// fill. The handlers read the record when clicked, not when connected, so they need no new
// connection when the card is given another clone.
void CloneRowCard::build()
{
    QBoxLayout *stack = StudioWidgets::column(this, 10, {14, 12, 14, 12});

    // Top row: icon, identity column, run controls.
    auto *top = new QWidget;
    QBoxLayout *topRow = StudioWidgets::row(top, 12);
    m_icon = new CardIcon(m_viewModel, top);
    topRow->addWidget(m_icon);
    auto *identity = new QWidget;
    QBoxLayout *identityColumn = StudioWidgets::column(identity, 4);
    auto *nameLine = new QWidget;
    QBoxLayout *nameRow = StudioWidgets::row(nameLine, 6);
    m_name = new VantoElidedLabel;
    m_name->setObjectName(u"cardName"_s);
    m_name->setFont(vantoSystemFont(14, QFont::Bold));
    StudioWidgets::setTextColor(m_name, VantoGlassTokens::textPrimary());
    nameRow->addWidget(m_name, 0);
    auto *star = new QToolButton;
    star->setObjectName(u"favoriteButton"_s);
    star->setAutoRaise(true);
    star->setCursor(Qt::PointingHandCursor);
    star->setFont(vantoSystemFont(11));
    star->setStyleSheet(u"QToolButton { border: none; background: transparent; padding: 0; }"_s);
    connect(star, &QToolButton::clicked, this, [this] { m_viewModel.toggleFavorite(m_clone); });
    m_favorite = star;
    nameRow->addWidget(star);
    m_hotkey = StudioWidgets::pillTag({}, VantoGlassTokens::accentViolet());
    m_hotkey->setObjectName(u"hotkeyTag"_s);
    nameRow->addWidget(m_hotkey);
    // The stretch takes the width left over, so the star and the hot key stay next to the name
    // instead of spreading along the line.
    nameRow->addStretch(1);
    identityColumn->addWidget(nameLine);
    auto *metaLine = new QWidget;
    metaLine->setObjectName(u"metaLine"_s);
    m_tags = StudioWidgets::row(metaLine, 6);
    m_source = new VantoElidedLabel;
    m_source->setObjectName(u"sourceText"_s);
    m_source->setFont(vantoSystemFont(11.5));
    StudioWidgets::setTextColor(m_source, VantoGlassTokens::textSecondary());
    // The source text must stay the first item of this row: the fill clears everything from index
    // 1 on when the tags change.
    m_tags->addWidget(m_source);
    identityColumn->addWidget(metaLine);
    m_notes = new VantoElidedLabel;
    m_notes->setObjectName(u"notesText"_s);
    m_notes->setFont(vantoSystemFont(11));
    StudioWidgets::setTextColor(m_notes, VantoGlassTokens::textMuted());
    identityColumn->addWidget(m_notes);
    topRow->addWidget(identity, 1);

    auto *controls = new QWidget;
    QBoxLayout *controlRow = StudioWidgets::row(controls, 6);
    m_focus = new VantoGlassButtonStyle({}, true);
    m_focus->setObjectName(u"focusButton"_s);
    // Focus sends the same call as Launch. The two buttons differ in when they are shown, not in
    // what they ask of the view model.
    connect(m_focus, &QAbstractButton::clicked, this, [this] { m_viewModel.launchClone(m_clone); });
    m_stop = iconButton(u"stopButton"_s, u"stop.fill"_s, VantoGlassTokens::danger());
    connect(m_stop, &QAbstractButton::clicked, this, [this] { m_viewModel.stopClone(m_clone, false); });
    m_launch = new VantoPrimaryButtonStyle({});
    m_launch->setObjectName(u"launchButton"_s);
    connect(m_launch, &QAbstractButton::clicked, this, [this] { m_viewModel.launchClone(m_clone); });
    // The row's actions stay whole; the name and the tags give way first.
    for (QWidget *button : std::initializer_list<QWidget *>{m_focus, m_stop, m_launch}) {
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        controlRow->addWidget(button);
    }
    topRow->addWidget(controls);
    stack->addWidget(top);

    auto *rule = new QWidget;
    rule->setObjectName(u"cardRule"_s);
    rule->setFixedHeight(1);
    // A plain widget paints nothing of its own. Filling it with the palette's window colour is
    // what makes the line visible.
    rule->setAutoFillBackground(true);
    QPalette rulePalette = rule->palette();
    rulePalette.setColor(QPalette::Window, withOpacity(VantoGlassTokens::borderSubtle(), 0.65));
    rule->setPalette(rulePalette);
    stack->addWidget(rule);

    // Bottom row: live status, disk use, icon buttons.
    auto *bottom = new QWidget;
    QBoxLayout *bottomRow = StudioWidgets::row(bottom, 8);
    auto *status = new QWidget;
    QBoxLayout *statusRow = StudioWidgets::row(status, 6);
    m_statusDot = new VantoDot(6.5);
    m_statusDot->setObjectName(u"statusDot"_s);
    statusRow->addWidget(m_statusDot);
    m_live = StudioWidgets::label(u"liveText"_s, vantoSystemFont(11, QFont::DemiBold), VantoGlassTokens::success());
    statusRow->addWidget(m_live);
    QLabel *separator = StudioWidgets::label(u"statusSeparator"_s, vantoSystemFont(11), VantoGlassTokens::textMuted());
    separator->setText(u"·"_s);
    statusRow->addWidget(separator);
    // The disk figure on its capsule.
    m_disk = new VantoGlassSurface(VantoGlassShape::capsule, withOpacity(VantoGlassTokens::surface2(), 0.75));
    m_disk->setObjectName(u"diskCapsule"_s);
    QBoxLayout *diskRow = StudioWidgets::row(m_disk, 4, {7, 2, 7, 2});
    diskRow->addWidget(StudioWidgets::symbol(u"internaldrive"_s, 9.5, VantoGlassTokens::textMuted()));
    m_diskText = StudioWidgets::label(u"diskText"_s, vantoSystemFont(10.5, QFont::Medium), VantoGlassTokens::textSecondary());
    m_diskText->setFont(vantoMonospaced(vantoSystemFont(10.5, QFont::Medium)));
    diskRow->addWidget(m_diskText);
    // The capsule keeps to the size of its text, and the stretch after it takes the free width.
    m_disk->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    statusRow->addWidget(m_disk);
    statusRow->addStretch(1);
    bottomRow->addWidget(status, 1);
    bottomRow->addSpacing(6);

    auto *buttons = new QWidget;
    QBoxLayout *buttonRow = StudioWidgets::row(buttons, 5);
    m_dock = iconButton(u"dockButton"_s, u"dock.rectangle"_s, VantoGlassTokens::textPrimary());
    connect(m_dock, &QAbstractButton::clicked, this, [this] { m_viewModel.toggleDockPin(m_clone); });
    m_duplicate = iconButton(u"duplicateButton"_s, u"plus.square.on.square"_s, {});
    connect(m_duplicate, &QAbstractButton::clicked, this, [this] { m_viewModel.duplicateExistingClone(m_clone, false); });
    m_folder = iconButton(u"folderButton"_s, u"folder"_s, {});
    connect(m_folder, &QAbstractButton::clicked, this, [this] { m_viewModel.revealOrRebuildShortcut(m_clone); });
    m_dataFolder = iconButton(u"dataFolderButton"_s, u"externaldrive"_s, {});
    connect(m_dataFolder, &QAbstractButton::clicked, this, [this] { m_viewModel.showDataFolder(m_clone); });
    m_delete = iconButton(u"deleteButton"_s, u"trash"_s, VantoGlassTokens::danger());
    // Nothing is deleted here: the click only names this clone as the one waiting for deletion.
    connect(m_delete, &QAbstractButton::clicked, this, [this] { m_viewModel.setPendingDeleteClone(m_clone); });
    for (QWidget *button : std::initializer_list<QWidget *>{m_dock, m_duplicate, m_folder, m_dataFolder, m_delete})
        buttonRow->addWidget(button);
    bottomRow->addWidget(buttons);
    stack->addWidget(bottom);
}

// For a change of records alone. An equal record ends here, so new statuses, sizes, Dock pins or
// words are not picked up; callers that need those use showRecord or refresh.
void CloneRowCard::setClone(const CloneInstance &clone)
{
    if (!vantoAssign(m_clone, clone))
        return;
    refresh();
}

// Fills the card even when the record is the same, since what is known about the clone may have
// changed around it. This also makes it the call for a card reused for another row.
void CloneRowCard::showRecord(const CloneInstance &clone)
{
    if (clone == m_clone)
        refresh();
    else
        setClone(clone);
}

// Writes all that the card shows, from scratch. The card may have held another clone or another
// state before, so anything set in one case has to be set or hidden in the other as well.
void CloneRowCard::refresh()
{
    ++m_fills;
    const VantoLanguage language = m_viewModel.language();
    // One copy of the status serves the whole fill, so the icon, the buttons and the status line
    // agree with each other.
    const CloneRuntimeStatus status = m_viewModel.runtimeStatus(m_clone.id);
    const CloneProcessCoordinator::StorageBreakdown breakdown = m_viewModel.storageBreakdown(m_clone.id);
    const QString profileText = StudioText::fileSize(breakdown.profileDataBytes, language);
    const QString totalText = StudioText::fileSize(breakdown.totalBytes(), language);
    const bool bundleMissing = m_viewModel.isBundleMissing(m_clone.id);
    const bool pinned = m_viewModel.dockPinnedCloneIDs().contains(m_clone.id);
    // Each new tip is an event through the card's children: a card filled in again for another
    // row (a new order, a search) sets only the tips that differ.
    const auto tip = [](QWidget *widget, const QString &text) {
        if (widget->toolTip() != text)
            widget->setToolTip(text);
    };

    m_icon->show(m_clone, status.isRunning);
    m_name->setText(m_clone.name);
    m_favorite->setText(m_clone.isFavorite ? u"★"_s : u"☆"_s);
    StudioWidgets::setTextColor(m_favorite, m_clone.isFavorite ? amber : withOpacity(VantoGlassTokens::textMuted(), 0.65));
    tip(m_favorite, m_clone.isFavorite ? text(u"Remove from favorites"_s, u"Favorilerden çıkar"_s)
                                       : text(u"Pin to favorites"_s, u"Favorilere sabitle"_s));
    // Without a hot key the tag keeps its former text, but hidden.
    m_hotkey->setVisible(m_clone.globalHotkey.has_value());
    if (m_clone.globalHotkey)
        m_hotkey->setText(m_clone.globalHotkey->displayLabel);

    // A web app without an address shows an empty source.
    m_source->setText(m_clone.kind == CloneKind::webApp ? m_clone.webURL.value_or(QString()) : m_clone.sourceAppName);
    // Making pills means deleting and creating widgets, so it is done only when the tags differ
    // from those on the card. A new size or process id leaves them alone.
    if (auto tags = metaTags(m_clone, bundleMissing, language); tags != m_shownTags) {
        while (m_tags->count() > 1)
            delete m_tags->takeAt(1)->widget();
        for (const auto &[tag, color] : tags)
            m_tags->addWidget(StudioWidgets::pillTag(tag, color));
        // The clearing above takes out the old stretch along with the pills, so a new one has to
        // close the row.
        m_tags->addStretch(1);
        m_shownTags = std::move(tags);
    }
    // Notes made of nothing but spaces or line breaks count as none and leave no empty line. The
    // record keeps them as typed.
    const QString notes = m_clone.notes.trimmed();
    m_notes->setVisible(!notes.isEmpty());
    m_notes->setText(notes);

    // Either Focus and Stop are shown or Launch is, never both sets.
    m_focus->setVisible(status.isRunning);
    m_stop->setVisible(status.isRunning);
    m_launch->setVisible(!status.isRunning);
    StudioWidgets::setSymbolTitle(m_focus, u"macwindow"_s, text(u"Focus"_s, u"Odakla"_s));
    StudioWidgets::setSymbolTitle(m_launch, u"play.fill"_s, text(u"Launch"_s, u"Başlat"_s));
    tip(m_stop, text(u"Stop this running clone"_s, u"Çalışan klonu durdur"_s));

    // Both branches set the colour, the font and the text, because a card goes from running to
    // stopped and back.
    if (status.isRunning) {
        m_statusDot->setColor(VantoGlassTokens::success());
        m_live->setFont(vantoMonospaced(vantoSystemFont(11, QFont::DemiBold)));
        StudioWidgets::setTextColor(m_live, VantoGlassTokens::success());
        m_live->setText(liveText(status, language));
    } else {
        m_statusDot->setColor(withOpacity(VantoGlassTokens::textMuted(), 0.5));
        m_live->setFont(vantoSystemFont(11, QFont::Medium));
        StudioWidgets::setTextColor(m_live, VantoGlassTokens::textMuted());
        m_live->setText(text(u"Stopped"_s, u"Kapalı"_s));
    }
    // A data folder the last look could not read has no size to show: the tip says which.
    const bool unreadable = breakdown.profileUnreadable;
    // A question mark stands in for the total, as a figure here would pass for a measured size.
    m_diskText->setText(unreadable ? u"?"_s : totalText);
    StudioWidgets::setTextColor(m_diskText, unreadable ? VantoGlassTokens::warning() : VantoGlassTokens::textSecondary());
    const QString &name = m_clone.name;
    const QString &folder = m_clone.profileDirectoryPath;
    tip(m_disk, unreadable ? text(u"Could not read the data folder of \""_s + name + u"\": "_s + folder,
                                  u"\""_s + name + u"\" klonunun veri klasörü okunamadı: "_s + folder)
                           : text(u"Profile data: "_s + profileText + u" · Total with shortcut: "_s + totalText,
                                  u"Profil verisi: "_s + profileText + u" · Kısayol dahil toplam: "_s + totalText));

    m_dock->setTint(pinned ? StudioWidgets::accent() : VantoGlassTokens::textPrimary());
    m_dock->setActive(pinned);
    tip(m_dock, pinned ? text(u"Pinned in the Dock — click to remove from Dock"_s,
                              u"Dock'ta sabit — Dock'tan kaldırmak için tıklayın"_s)
                       : text(u"Add this clone to the Dock"_s, u"Bu klonu Dock'a ekle"_s));
    const QString noDock = m_viewModel.dockUnavailableReason();
    // An empty reason means that the Dock can be used. Otherwise the button is disabled and the
    // reason becomes its tip, which must come after the pin's tip above or be overwritten by it.
    m_dock->setEnabled(noDock.isEmpty());
    if (!noDock.isEmpty())
        tip(m_dock, noDock);
    tip(m_duplicate, text(u"Create another isolated copy of this app"_s, u"Bu uygulamanın bir klonunu daha oluştur"_s));
    tip(m_folder, text(u"Reveal .app shortcut in the file manager"_s, u".app kısayolunu dosya yöneticisinde göster"_s));
    tip(m_dataFolder, text(u"Open isolated data folder ("_s + profileText + u')',
                           u"İzole veri klasörünü aç ("_s + profileText + u')'));
    tip(m_delete, text(u"Delete clone & inspect freed MB ("_s + totalText + u')',
                       u"Klonu sil ve silinecek boyutu gör ("_s + totalText + u')'));
    // The card may have just been given another clone, so whether it is the selected one is asked
    // again.
    refreshSelection();
}

void CloneRowCard::refreshSelection()
{
    // A record with a null id never counts as selected, even if the selected id is null too.
    const bool selected = m_viewModel.selectedCloneID() == m_clone.id && !m_clone.id.isNull();
    if (selected != m_selected) {
        m_selected = selected;
        // The new state changes the ground's key, so the repaint picks or draws the other picture.
        // No child widget has to be filled again.
        update();
    }
}

// The ground and outline are drawn once per size and look: stroking the rounded outline is
// most of a card's paint, and a change of the list repaints every card in view.
QString CloneRowCard::groundKey() const
{
    const QColor ground = m_selected ? VantoGlassTokens::surface2() : VantoGlassTokens::surface1();
    const QColor outline = m_selected ? withOpacity(StudioWidgets::accent(), 0.75) : VantoGlassTokens::borderSubtle();
    // The key must name all that the ground's drawing depends on, or a card would be given a
    // picture that does not fit. A card widened from 600 to 610 asks for "cloneRowCard/610x..."
    // and gets a new drawing, while equal cards in a list share one. The colours are worked out in
    // the same way when painting, so a change to them belongs in both places.
    return u"cloneRowCard/%1x%2@%3/%4/%5/%6"_s.arg(width()).arg(height()).arg(devicePixelRatioF()).arg(m_selected).arg(ground.rgba()).arg(outline.rgba());
}

// Expects all cards made so far: a picture used only by a card left out of the list is dropped and
// has to be drawn again at its next paint. Nothing else is lost by dropping one.
void CloneRowCard::letGoOfPicturesNotShown(const QList<QWidget *> &cards)
{
    QSet<QString> shown;
    for (const QWidget *card : cards) {
        const auto *row = static_cast<const CloneRowCard *>(card);
        // Every card's own icon stays, also one kept hidden for its row's return (an order
        // changed back): what goes are icons of previews made again and of clones gone.
        shown.insert(row->m_icon->pictureKey());
        // A hidden card's ground is not kept for its sake, but stays if a visible card of the same
        // size and look uses it.
        if (card->isVisible())
            shown.insert(row->groundKey());
    }
    for (auto key = cachedPictures().begin(); key != cachedPictures().end();) {
        if (shown.contains(*key)) {
            ++key;
        } else {
            // The key is read here before the erase makes the iterator invalid. The erase hands
            // back the next position, so only the branch that keeps a key steps forward itself.
            QPixmapCache::remove(*key);
            key = cachedPictures().erase(key);
        }
    }
}

void CloneRowCard::paintEvent(QPaintEvent *)
{
    const QColor ground = m_selected ? VantoGlassTokens::surface2() : VantoGlassTokens::surface1();
    const QColor outline = m_selected ? withOpacity(StudioWidgets::accent(), 0.75) : VantoGlassTokens::borderSubtle();
    const QString key = groundKey();
    paintPicture(*this, cachedPicture(key, *this, [&](QPainter &painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box(rect());
        VantoGlassShape::paint(painter, box, 13, ground);
        if (m_selected) {
            painter.setPen(QPen(outline, 1.5));
            painter.setBrush(Qt::NoBrush);
            // Half the pen's width, 0.75, comes off each side and off the corner radius (13 - 0.75
            // = 12.25). The outline then lies wholly inside the card and follows the ground's
            // curve.
            painter.drawPath(VantoGlassShape::path(box.adjusted(0.75, 0.75, -0.75, -0.75), 12.25));
        } else {
            VantoGlassShape::paint(painter, box, 13, Qt::transparent, outline);
        }
    }));
}

void CloneRowCard::mousePressEvent(QMouseEvent *event)
{
    // Other buttons leave the selection alone, so opening the context menu does not select the
    // card. The card does not mark itself either: the view model reports the new selection, and
    // the list then has its cards compare their ids.
    if (event->button() == Qt::LeftButton)
        m_viewModel.setSelectedCloneID(m_clone.id);
    QWidget::mousePressEvent(event);
}

// A double click selects like a single one, and does nothing more.
void CloneRowCard::mouseDoubleClickEvent(QMouseEvent *event) { mousePressEvent(event); }

void CloneRowCard::contextMenuEvent(QContextMenuEvent *event)
{
    // popup() returns while the menu is still open, so the menu cannot live on the stack. It is
    // made on the heap and deletes itself when it closes.
    auto *menu = new CloneRowContextMenu(m_viewModel, m_clone, this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
