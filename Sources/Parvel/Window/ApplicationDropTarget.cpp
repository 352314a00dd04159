/*
 * Turns a file dragged onto the studio's root widget into a request for the creation wizard. The
 * drop target filters the root's events and records in MainCloneUIState whether a usable drag is
 * hovering. That state's change signal shows or hides the overlay, so the event handling never
 * touches the overlay itself. The overlay only paints, and reads its language from the view model
 * each time it does.
 */
#include "Parvel/Window/ApplicationDropTarget.h"

#include "Parvel/ViewModel/CloneStudioViewModel.h"
#include "Parvel/ViewModel/MainCloneUIState.h"
#include "Parvel/Widgets/StudioWidgets.h"
#include "VantoKit/FoundationUI/Design/VantoGlassShape.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/FoundationUI/Symbols/VantoSymbolImage.h"
#include "VantoKit/FoundationUI/Text/VantoTextStyle.h"

#include <QDragEnterEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPainter>
#include <QPointer>

using namespace Qt::StringLiterals;

DropOverlay::DropOverlay(CloneStudioViewModel &viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
{
    setObjectName(u"dropOverlay"_s);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // An explicit hide keeps the overlay out of sight when its parent is shown, since Qt shows
    // children along with their parent unless they were hidden this way.
    hide();
}

QString DropOverlay::message() const
{
    return vantoText(u"Drop an Application Here to Clone It Instantly"_s, u"Anında Klonlamak İçin Bir Uygulamayı Bırakın"_s,
                     m_viewModel.language());
}

void DropOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(0, 0, 0, qRound(0.55 * 255)));

    const QFont symbolFont = vantoSystemFont(46);
    const QFont textFont = vantoSystemFont(18, QFont::Bold);
    const qreal symbolSide = VantoSymbolImage::sizeFor(symbolFont);
    const QString text = message();
    const QFontMetricsF textMetrics(textFont);
    const qreal contentWidth = std::max(symbolSide, textMetrics.horizontalAdvance(text));
    const qreal contentHeight = symbolSide + 12 + textMetrics.height();
    const QSizeF cardSize(contentWidth + 64, contentHeight + 64);
    // Centres the card, whose extra 64 leaves 32 px of padding on each side. In a window 1040
    // wide, content 400 wide gives a card of 464 starting at x = 288.
    const QRectF card(QPointF((width() - cardSize.width()) / 2, (height() - cardSize.height()) / 2), cardSize);
    VantoGlassShape::paint(painter, card, 18, VantoGlassTokens::surface2());
    // 2 px, 8 on and 6 off: QPen counts its dashes in pen widths.
    QPen dashed(StudioWidgets::accent(), 2, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    dashed.setDashPattern({4, 3});
    dashed.setMiterLimit(10);
    painter.setPen(dashed);
    painter.setBrush(Qt::NoBrush);
    // The inset of 1 is half the pen's width, so the stroke stays inside the card; the radius
    // shrinks from 18 to 17 to follow the same curve.
    painter.drawPath(VantoGlassShape::path(card.adjusted(1, 1, -1, -1), 17));

    QRectF line(card.left(), card.top() + 32, card.width(), symbolSide);
    VantoSymbolImage::paint(painter, u"plus.square.on.square"_s, line, StudioWidgets::accent());
    line = QRectF(card.left(), line.bottom() + 12, card.width(), textMetrics.height());
    painter.setFont(textFont);
    painter.setPen(Qt::white);
    painter.drawText(line, Qt::AlignCenter, text);
}

ApplicationDropTarget::ApplicationDropTarget(CloneStudioViewModel &viewModel, MainCloneUIState &uiState, QWidget *root)
    : QObject(root)
    , m_viewModel(viewModel)
    , m_uiState(uiState)
    , m_overlay(new DropOverlay(viewModel, root))
{
    root->setAcceptDrops(true);
    root->installEventFilter(this);
    // Raising matters because the overlay shares its parent with siblings that may have been added
    // later and would otherwise cover it.
    connect(&m_uiState, &MainCloneUIState::isDropTargetedChanged, m_overlay, [this] {
        m_overlay->setVisible(m_uiState.isDropTargeted());
        if (m_uiState.isDropTargeted())
            m_overlay->raise();
    });
    // A repaint is enough, because paintEvent() asks message() for the text afresh.
    connect(&m_viewModel, &CloneStudioViewModel::languageChanged, m_overlay, qOverload<>(&QWidget::update));
}

QString ApplicationDropTarget::firstLocalFile(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return {};
    // Skips URLs that are not local files: a web link followed by /opt/A.app yields /opt/A.app.
    for (const QUrl &url : data->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            return url.toLocalFile();
    return {};
}

bool ApplicationDropTarget::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // Drag enter and drag move events both derive from QDropEvent, so one cast serves both.
        auto *drag = static_cast<QDropEvent *>(event);
        if (firstLocalFile(drag->mimeData()).isEmpty()) {
            drag->ignore();
            return true;
        }
        drag->acceptProposedAction();
        m_uiState.setDropTargeted(true);
        return true;
    }
    case QEvent::DragLeave:
        m_uiState.setDropTargeted(false);
        return true;
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        // Cleared before the path is checked: Qt sends no DragLeave after a drop, so the overlay
        // would otherwise stay up.
        m_uiState.setDropTargeted(false);
        const QString path = firstLocalFile(drop->mimeData());
        if (path.isEmpty()) {
            drop->ignore();
            return true;
        }
        // Accepted for any local file; only an application bundle opens the wizard, and only
        // the first file counts.
        drop->acceptProposedAction();
        // Only the last suffix counts: "Tool.APP" matches, "Tool.app.zip" does not.
        if (QFileInfo(path).suffix().compare(u"app"_s, Qt::CaseInsensitive) == 0) {
            // Queued so that the drop event is finished before the wizard opens. The path is
            // captured by value because the event's data may be gone by then.
            QMetaObject::invokeMethod(
                this, [this, path] { m_viewModel.openCreateWizard(CloneKind::appInstance, path); }, Qt::QueuedConnection);
        }
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
