/*
 * Fills the place of an empty clone list with one of three screens: a search without matches,
 * nothing running, or the introduction. The constructor creates the widgets for all of them once,
 * without button titles; refresh() then reads the view model, shows the widgets that apply and
 * sets their texts. fitToWidth() adapts the message and the button row to the width, after a
 * resize and after new titles. Clicks only call the view model, so the screen changes at the next
 * refresh().
 */
#include "Parvel/Panes/EmptyClonesState.h"

#include "Parvel/ViewModel/CloneStudioViewModel.h"
#include "Parvel/Widgets/StudioWidgets.h"
#include "VantoKit/Chrome/VantoBrandMark.h"
#include "VantoKit/Chrome/VantoPrimaryButtonStyle.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/FoundationUI/Text/VantoTextStyle.h"

#include <QBoxLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace {

// Used for the layout's margins and again in minimumSizeHint() and fitToWidth(), which subtract or
// add it on both sides; the three must agree or the width limits go wrong.
constexpr int margin = 32;
constexpr int messageWidth = 560;

// A centred paragraph of a set width (at most 560, less in a narrower column): as tall as its
// lines are at that width, however wide the column around it is.
class CappedParagraph : public QLabel {
public:
    using QLabel::QLabel;
    // A layout may ask with the full column width. At 900 the text would seem to need fewer lines
    // than it gets at 560, and its last lines would be cut. The maximum follows setFixedWidth(),
    // so after fitToWidth() has set 336 the height is worked out for 336.
    int heightForWidth(int width) const override { return QLabel::heightForWidth(qMin(width, maximumWidth())); }
};

} // namespace

EmptyClonesState::EmptyClonesState(CloneStudioViewModel &viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
{
    setObjectName(u"emptyClonesState"_s);
    QBoxLayout *stack = StudioWidgets::column(this, 18, {margin, margin, margin, margin});
    // This stretch and the equal one at the end share the spare height, which keeps the content in
    // the vertical middle.
    stack->addStretch(1);
    stack->addWidget(new VantoBrandMark(54, VantoBrandMarkStyle::app(VantoAppIdentity::parvel)), 0, Qt::AlignHCenter);
    auto *texts = new QWidget;
    QBoxLayout *textColumn = StudioWidgets::column(texts, 6);
    // Every line is shown whole: the title wraps in a narrow column, the message at 560 px.
    m_title = StudioWidgets::label(u"emptyTitle"_s, vantoSystemFont(19, QFont::Bold), VantoGlassTokens::textPrimary());
    m_title->setWordWrap(true);
    m_title->setAlignment(Qt::AlignHCenter);
    textColumn->addWidget(m_title);
    m_message = new CappedParagraph;
    m_message->setObjectName(u"emptyMessage"_s);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setFont(vantoSystemFont(12.5));
    StudioWidgets::setTextColor(m_message, VantoGlassTokens::textSecondary());
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignHCenter);
    // Starting width only; fitToWidth() narrows it when the column has less room.
    m_message->setFixedWidth(messageWidth);
    textColumn->addWidget(m_message, 0, Qt::AlignHCenter);
    stack->addWidget(texts);

    auto *buttons = new QWidget;
    // Kept as a member because fitToWidth() turns this layout between a row and a column.
    m_buttonRow = StudioWidgets::row(buttons, 10);
    m_cloneApp = new VantoPrimaryButtonStyle({});
    m_cloneApp->setObjectName(u"cloneAppButton"_s);
    connect(m_cloneApp, &QAbstractButton::clicked, this, [this] { m_viewModel.openCreateWizard(CloneKind::appInstance, std::nullopt); });
    m_webApp = new VantoGlassButtonStyle({});
    m_webApp->setObjectName(u"newWebAppButton"_s);
    connect(m_webApp, &QAbstractButton::clicked, this, [this] { m_viewModel.openCreateWizard(CloneKind::webApp, std::nullopt); });
    m_browse = new VantoGlassButtonStyle({});
    m_browse->setObjectName(u"browseInstalledAppsButton"_s);
    connect(m_browse, &QAbstractButton::clicked, this, [this] { m_viewModel.setSelectedSection(CloneSidebarSection::installedApps); });
    // Whole, never cut: they go one above the other where the row has no room (fitToWidth).
    for (QWidget *button : std::initializer_list<QWidget *>{m_cloneApp, m_webApp, m_browse}) {
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        m_buttonRow->addWidget(button, 0, Qt::AlignHCenter);
    }
    stack->addWidget(buttons, 0, Qt::AlignHCenter);
    // Stands outside the button row, since it is shown exactly when the three buttons in that row
    // are hidden.
    m_clearSearch = new VantoGlassButtonStyle({});
    m_clearSearch->setObjectName(u"clearSearchButton"_s);
    m_clearSearch->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_clearSearch, &QAbstractButton::clicked, this, [this] { m_viewModel.setSearchQuery({}); });
    stack->addWidget(m_clearSearch, 0, Qt::AlignHCenter);
    m_tip = StudioWidgets::label(u"emptyTip"_s, vantoSystemFont(11), VantoGlassTokens::textMuted());
    m_tip->setWordWrap(true);
    m_tip->setAlignment(Qt::AlignHCenter);
    stack->addWidget(m_tip);
    stack->addStretch(1);
    // Must come last: refresh() uses every label and button created above, and the member pointers
    // have no value before that.
    refresh();
}

// Can be called again at any time, for instance after a change of language, section or search, as
// it sets visibility and texts anew from the model.
void EmptyClonesState::refresh()
{
    const VantoLanguage language = m_viewModel.language();
    const auto text = [language](const QString &en, const QString &tr) { return vantoText(en, tr, language); };
    // Clones there are, and the search hides them all: not the first-run screen.
    const QString query = m_viewModel.searchQuery().trimmed();
    // A query of spaces trims to nothing and counts as no search, and a query without any clones
    // still gives the ordinary screen. Whether some clone does match is not checked here, so the
    // answer holds only while the list is empty.
    const bool noMatch = !query.isEmpty() && !m_viewModel.clones().isEmpty();
    for (QWidget *start : std::initializer_list<QWidget *>{m_message, m_cloneApp, m_webApp, m_browse, m_tip})
        start->setVisible(!noMatch);
    m_clearSearch->setVisible(noMatch);
    StudioWidgets::setSymbolTitle(m_clearSearch, u"xmark.circle.fill"_s, text(u"Clear Search"_s, u"Aramayı Temizle"_s));
    if (noMatch) {
        m_title->setText(text(u"No clones match '"_s + query + u"'"_s, u"'"_s + query + u"' ile eşleşen klon yok"_s));
        // The message, the tip and the three start buttons are hidden now and keep their old
        // texts; the next refresh() without a search sets them.
        return;
    }
    // Only the title and message differ between these two cases; the start buttons and the tip
    // stay the same.
    if (m_viewModel.selectedSection() == CloneSidebarSection::runningNow) {
        m_title->setText(text(u"No Clones Running Right Now"_s, u"Şu An Çalışan Klon Yok"_s));
        m_message->setText(text(u"Launch any of your clones from All Clones or your Dock to see live PID and RAM usage here."_s,
                                u"Canlı PID ve RAM kullanımını görmek için herhangi bir klonu Tüm Klonlar'dan veya Dock'tan başlatın."_s));
    } else {
        m_title->setText(text(u"Run Any App 2, 3 or More Times Side-by-Side"_s,
                              u"Herhangi Bir Uygulamayı Yan Yana 2–3 Kez Çalıştırın"_s));
        m_message->setText(text(
            u"Create lightweight standalone .app shortcuts with separate profiles, custom badged Dock icons, selective HOME isolation, or isolated Web Apps — without duplicating gigabytes of app binaries."_s,
            u"Uygulama dosyalarını gigabaytlarca kopyalamadan; ayrı profil verileri, özel rozetli Dock ikonları, seçici HOME izolasyonu veya izole Web Uygulamaları ile bağımsız .app kısayolları oluşturun."_s));
    }
    StudioWidgets::setSymbolTitle(m_cloneApp, u"plus.square.on.square"_s,
                                 text(u"Clone an App (×1 / ×2 / ×3)"_s, u"Uygulama Klonla (×1 / ×2 / ×3)"_s));
    StudioWidgets::setSymbolTitle(m_webApp, u"globe"_s, text(u"New Isolated Web App"_s, u"Yeni İzole Web Uygulaması"_s));
    StudioWidgets::setSymbolTitle(m_browse, u"square.grid.2x2"_s, text(u"Browse Installed Apps"_s, u"Kurulu Uygulamalara Göz At"_s));
    // Has to follow the new titles: they change the buttons' size hints, and a change of language
    // need not bring a resize event.
    fitToWidth();
    m_tip->setText(text(u"Tip: Drag and drop an application (.desktop or .app) onto this window to clone it instantly."_s,
                        u"İpucu: Anında klonlamak için bir uygulamayı (.desktop veya .app) bu pencereye sürükleyip bırakın."_s));
}

QSize EmptyClonesState::minimumSizeHint() const
{
    int widest = 0;
    for (const QWidget *button : {static_cast<QWidget *>(m_cloneApp), static_cast<QWidget *>(m_webApp), static_cast<QWidget *>(m_browse)})
        widest = qMax(widest, button->sizeHint().width());
    // With buttons 220, 180 and 190 wide this gives 64 + 220 = 284. The layout's own minimum
    // would, while the buttons stand side by side, demand the whole row and keep the pane from
    // getting narrow enough to stack them. The height is still the layout's.
    return {2 * margin + widest, QWidget::minimumSizeHint().height()};
}

void EmptyClonesState::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitToWidth();
}

void EmptyClonesState::fitToWidth()
{
    // A width of 900 gives 560, 400 gives 336, and 50 would give -14, so the lower bound makes it
    // 1.
    m_message->setFixedWidth(qBound(1, width() - 2 * margin, messageWidth));
    // Side by side where the three fit whole, else one above the other, none of them cut.
    int row = m_buttonRow->spacing() * 2;
    // Size hints are used, not current widths, so the sum does not depend on how the buttons are
    // arranged now. The list must match the buttons in the row, and the two gaps above are counted
    // for three of them.
    for (const QWidget *button : {static_cast<QWidget *>(m_cloneApp), static_cast<QWidget *>(m_webApp), static_cast<QWidget *>(m_browse)})
        row += button->sizeHint().width();
    // With hints of 220, 180 and 190 and a spacing of 10, the row needs 610: a width of 674 keeps
    // it side by side, 673 stacks it.
    const auto direction = width() - 2 * margin >= row ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    // Touched only when the limit is crossed, so other resizes leave the row's direction alone.
    if (m_buttonRow->direction() != direction)
        m_buttonRow->setDirection(direction);
}
