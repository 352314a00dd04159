/*
 * Keeps one tray icon in step with what setVisible last asked for, and opens the quick-controls
 * popover from it or lets it show a menu. When a wanted icon cannot be made, a timer asks the tray
 * host again at each tick until a tray is there. A click on the icon comes back through a guarded
 * pointer to togglePopover, which builds a new window and places it against the icon's rectangle.
 * The view model is told whether a tray exists at construction, at each tick and when an icon is
 * made.
 */
#include "Parvel/Tray/CloneTrayController.h"

#include "Parvel/Tray/CloneMenuBarPopoverView.h"
#include "Parvel/ViewModel/CloneStudioViewModel.h"
#include "Parvel/ViewModel/StudioText.h"
#include "Parvel/Widgets/StudioWidgets.h"
#include "VantoKit/Chrome/VantoAppKitLauncher.h"
#include "VantoKit/Emblems/VantoEmblemRenderer.h"
#include "VantoKit/Foundation/Localization/VantoText.h"

#include <QAction>
#include <QCursor>
#include <QPainter>
#include <QPixmap>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

using namespace Qt::StringLiterals;

CloneTrayController::CloneTrayController(CloneStudioViewModel &viewModel, std::function<void()> onOpenStudio,
                                               std::shared_ptr<TrayHost> tray, QObject *parent)
    : QObject(parent)
    , m_viewModel(viewModel)
    , m_onOpenStudio(std::move(onOpenStudio))
    , m_tray(std::move(tray))
{
    m_trayWatch.setInterval(trayWatchMilliseconds);
    connect(&m_trayWatch, &QTimer::timeout, this, &CloneTrayController::checkTray);
    connect(&m_viewModel, &CloneStudioViewModel::languageChanged, this, &CloneTrayController::applyLanguage);
    // A null tray host counts as a desktop without a tray, which is why m_tray is tested before
    // use.
    m_viewModel.setSystemTrayAvailable(m_tray && m_tray->isAvailable());
    m_menu.setObjectName(u"trayMenu"_s);
    connect(&m_menu, &QMenu::aboutToShow, this, &CloneTrayController::fillMenu);
    // Filled once here too, so the menu already has entries when it is handed to the icon, before
    // aboutToShow has fired.
    fillMenu();
}

void CloneTrayController::fillMenu()
{
    const VantoLanguage language = m_viewModel.language();
    const auto text = [language](const QString &en, const QString &tr) { return vantoText(en, tr, language); };
    // This deletes the actions of the last fill, so a pointer to one must not be kept; the object
    // names find them again.
    m_menu.clear();
    m_menu.setLayoutDirection(language.layoutDirection());
    m_menu.addAction(text(u"Open Studio"_s, u"Stüdyoyu Aç"_s), this, [this] { m_onOpenStudio(); })
        ->setObjectName(u"trayOpenStudio"_s);
    m_menu.addAction(text(u"New Clone"_s, u"Yeni Klon"_s), this, [this] {
        m_onOpenStudio();
        m_viewModel.openCreateWizard(CloneKind::appInstance, std::nullopt);
    })->setObjectName(u"trayNewClone"_s);
    m_menu.addSeparator();
    QAction *stopAll = m_menu.addAction(text(u"Stop all running clones"_s, u"Tüm çalışan klonları durdur"_s), this,
                                        [this] { m_viewModel.stopAllRunningClones(); });
    stopAll->setObjectName(u"trayStopAll"_s);
    // Counted at filling time: a clone that starts while the menu is open enables this entry at
    // the next opening.
    stopAll->setEnabled(m_viewModel.runningCount() >= 1);
    m_menu.addSeparator();
    m_menu.addAction(text(u"Quit"_s, u"Çık"_s), this, [] { VantoAppKitLauncher::terminate(); })
        ->setObjectName(u"trayQuit"_s);
}

// The popover has no parent widget to delete it. If it has already closed and gone, the QPointer
// is null and the delete does nothing.
CloneTrayController::~CloneTrayController() { delete m_popover; }

// The tooltip alone is renewed here; the menu takes the new language the next time it opens.
void CloneTrayController::applyLanguage()
{
    if (m_statusItem)
        m_statusItem->setToolTip(StudioText::windowTitle(m_viewModel.language()));
}

void CloneTrayController::setVisible(bool visible)
{
    // Remembered so that checkTray knows, when a tray turns up later, whether an icon is still
    // wanted.
    m_wanted = visible;
    if (visible) {
        ensureStatusItem();
        // A repeated call while waiting only starts the 2000 ms interval again.
        if (!m_statusItem && m_tray)
            m_trayWatch.start();
        return;
    }
    m_trayWatch.stop();
    closePopover();
    m_statusItem.reset();
}

void CloneTrayController::checkTray()
{
    const bool available = m_tray && m_tray->isAvailable();
    m_viewModel.setSystemTrayAvailable(available);
    if (!available)
        return;
    m_trayWatch.stop();
    if (m_wanted)
        ensureStatusItem();
}

QImage CloneTrayController::trayImage(int pixels)
{
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // A sixteenth of the size, but at least one pixel: 1 at 16 pixels, 3 at 48. The disc is drawn
    // in by half the rim because a pen is centred on its outline, and the outer half would
    // otherwise be cut off at the image's edge.
    const qreal rim = std::max(1.0, pixels / 16.0);
    const QRectF disc = QRectF(image.rect()).adjusted(rim / 2, rim / 2, -rim / 2, -rim / 2);
    painter.setPen(QPen(QColor(255, 255, 255, 200), rim));
    painter.setBrush(VantoProductPalette(VantoProductPalette::deepCobalt).accentColor());
    painter.drawEllipse(disc);
    // Truncated to whole pixels: a 16-pixel icon gets an inset of 2 and a 12-pixel emblem, a
    // 48-pixel one an inset of 8 and a 32-pixel emblem.
    const int inset = int(pixels * 0.18);
    painter.drawImage(QRect(inset, inset, pixels - 2 * inset, pixels - 2 * inset),
                      VantoEmblemRenderer::bitmap(VantoAppIdentity::parvel, pixels - 2 * inset));
    return image;
}

void CloneTrayController::ensureStatusItem()
{
    if (m_statusItem || !m_tray)
        return;
    QIcon icon;
    for (const int pixels : {16, 22, 32, 48}) // the sizes trays ask for
        icon.addPixmap(QPixmap::fromImage(trayImage(pixels)));
    m_statusItem = m_tray->addItem(icon, StudioText::windowTitle(m_viewModel.language()), [self = QPointer(this)] {
        if (self)
            self->togglePopover();
    });
    // The host may return no item; setVisible then finds m_statusItem still null and starts the
    // watch.
    if (!m_statusItem)
        return;
    m_statusItem->setMenu(&m_menu);
    m_viewModel.setSystemTrayAvailable(true);
}

// The member is cleared before close(), so a nested call made while the window is closing finds
// nothing left to close.
void CloneTrayController::closePopover()
{
    if (QWidget *popover = m_popover) {
        m_popover = nullptr;
        popover->close();
    }
}

void CloneTrayController::togglePopover()
{
    if (m_popover && m_popover->isVisible()) {
        closePopover();
        return;
    }
    // Without an icon nothing opens, though a popover already open could still be closed above.
    if (!m_statusItem)
        return;
    m_viewModel.refreshRuntimeStatuses();

    // A popover is never reused: each opening builds its content afresh.
    auto *popover = new QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint);
    popover->setObjectName(u"menuBarPopover"_s);
    // A click outside closes a Qt::Popup without passing through closePopover; the window is then
    // deleted all the same and m_popover turns null by itself.
    popover->setAttribute(Qt::WA_DeleteOnClose);
    popover->setFixedSize(popoverSize);
    QVBoxLayout *layout = StudioWidgets::column(popover, 0);
    const QPointer<CloneTrayController> self(this);
    const auto close = [self] {
        if (self)
            self->closePopover();
    };
    // The popover closes before the studio opens, and the controller is checked again because
    // closing can run other code. The window is deleted later, not inside close(), so these
    // callbacks outlive their own call.
    layout->addWidget(new CloneMenuBarPopoverView(
        m_viewModel,
        [self, close] {
            close();
            if (self)
                self->m_onOpenStudio();
        },
        close, VantoProductPalette::deepCobalt));
    m_popover = popover;
    popover->move(popoverOrigin());
    popover->show();
}

QPoint CloneTrayController::popoverOrigin() const
{
    // Under the icon, centred on it; at the pointer when the tray does not say where it is.
    QRect anchor = m_statusItem ? m_statusItem->geometry() : QRect();
    if (anchor.isEmpty())
        anchor = QRect(QCursor::pos(), QSize(1, 1));
    // QRect::bottom() is the last row inside the rectangle, hence the + 1 here and below. An icon
    // 22 pixels square at (1880, 0) has its centre at x 1890, giving the origin (1720, 22); on an
    // area 1920 wide, the clamp below moves x to 1580.
    QPoint origin(anchor.center().x() - popoverSize.width() / 2, anchor.bottom() + 1);
    const QScreen *screen = QGuiApplication::screenAt(anchor.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return origin;
    const QRect area = screen->availableGeometry();
    // A tray at the bottom of the screen opens the popover above the icon.
    if (origin.y() + popoverSize.height() > area.bottom() + 1)
        origin.setY(anchor.top() - popoverSize.height());
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires. On an area smaller than the popover, the left and top edges win.
    origin.setX(std::clamp(origin.x(), area.left(), std::max(area.left(), area.right() + 1 - popoverSize.width())));
    origin.setY(std::clamp(origin.y(), area.top(), std::max(area.top(), area.bottom() + 1 - popoverSize.height())));
    return origin;
}
