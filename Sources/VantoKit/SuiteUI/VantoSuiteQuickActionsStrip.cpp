/*
 * Builds a row of command chips from a fixed table, once, in the constructor. Each table entry is
 * filtered by which siblings were found, by the compact form and by the live counts, then becomes
 * a button whose click goes either straight to the command bus or through the background runner.
 * The row sits in a scroll area, and the strip takes its size from the row itself. When no sibling
 * qualifies, no row is made, and the null content pointer tells the sizing and painting code to do
 * nothing.
 */
#include "VantoKit/SuiteUI/VantoSuiteQuickActionsStrip.h"

#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/FoundationUI/Layout/VantoBoxLayout.h"
#include "VantoKit/FoundationUI/Symbols/VantoSymbolView.h"
#include "VantoKit/FoundationUI/Text/VantoCapsuleTag.h"
#include "VantoKit/FoundationUI/Text/VantoElidedLabel.h"
#include "VantoKit/FoundationUI/Text/VantoTextStyle.h"
#include "VantoKit/Suite/VantoSuiteCommandBus.h"
#include "VantoKit/SuiteUI/VantoSuiteCommandRunner.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

using namespace Qt::StringLiterals;
using Kind = VantoSuiteCommandKind;

namespace {

// The road decides which thread does the work: background chips wait for a result on a worker,
// while envelope chips send from the click handler and know at once whether that succeeded.
enum class Road { background, envelope };
enum class Tint { violet, pink, cyan, warning, danger };

// One chip: its sibling, command, texts (English, Turkish) and look. A background chip's
// failure text is the sibling's "CLI is unavailable" unless the bus says more.
struct Chip {
    VantoSuiteApp::Case target;
    VantoSuiteCommandKind::Case kind;
    Road road;
    const char16_t *titleEN;
    const char16_t *titleTR;
    const char *symbol;
    Tint tint;
    // Left out of the compact row.
    bool studioOnly;
    const char16_t *helpEN;
    const char16_t *helpTR;
    const char16_t *successEN;
    const char16_t *successTR;
    const char16_t *failureEN;
    const char16_t *failureTR;
};

// The order here is the order on screen, so a sibling's entries must stay together to read as a
// group. An envelope entry needs both failure texts, as its click handler shows them when sending
// fails; a background entry leaves them null because its handler never reads them. Symbol names
// are decoded as Latin-1.
const Chip kChips[] = {
    {VantoSuiteApp::kilnor, Kind::ramSmartOffload, Road::background, u"Smart RAM Offload", u"Akıllı RAM Aç", "bolt.fill",
     Tint::violet, false, u"Trigger Kilnor smart memory offload in the background",
     u"Arka planda Kilnor akıllı bellek rahatlatmayı çalıştır", u"Sent Smart RAM Offload to Kilnor",
     u"Kilnor Akıllı RAM Açma tetiklendi", nullptr, nullptr},
    {VantoSuiteApp::kilnor, Kind::ramThawAll, Road::background, u"Thaw Apps", u"Donukları Uyandır", "sun.max.fill",
     Tint::warning, false, u"Resume all apps frozen by Kilnor", u"Kilnor tarafından dondurulan tüm uygulamaları uyandır",
     u"Sent Thaw All command to Kilnor", u"Kilnor'a tüm donukları uyandırma komutu gönderildi", nullptr, nullptr},
    {VantoSuiteApp::kilnor, Kind::ramOpenDiskLab, Road::envelope, u"Virtual Disk Lab", u"Sanal Disk Lab",
     "externaldrive.badge.timemachine", Tint::violet, true, u"Open Kilnor Virtual Disk & mmap Pool Lab",
     u"Kilnor Sanal Disk ve Bellek Havuzu Laboratuvarını aç", u"Opening Kilnor Virtual Disk Lab",
     u"Kilnor Sanal Disk Laboratuvarı açılıyor", u"Kilnor is not installed", u"Kilnor kurulu değil"},
    {VantoSuiteApp::dravon, Kind::killAllFrozen, Road::background, u"Kill Frozen", u"Donmuşları Öldür",
     "xmark.octagon.fill", Tint::danger, false, u"Terminate unresponsive or frozen apps via Dravon",
     u"Yanıt vermeyen/donmuş uygulamaları Dravon ile sonlandır", u"Sent Kill All Frozen command to Dravon",
     u"Dravon'a donmuş uygulamaları öldürme komutu gönderildi", nullptr, nullptr},
    {VantoSuiteApp::dravon, Kind::killOpenCrosshair, Road::envelope, u"Target Window", u"Pencere Hedefle", "scope",
     Tint::pink, false, u"Activate Dravon crosshair to click-kill any frozen window",
     u"Herhangi bir donmuş pencereyi tıklayıp öldürmek için Dravon nişangahını aç", u"Dravon window targeter activated",
     u"Dravon pencere hedefleme nişangahı açıldı", u"Dravon is not installed", u"Dravon kurulu değil"},
    {VantoSuiteApp::dravon, Kind::killToggleQuickHUD, Road::envelope, u"Quick Kill HUD", u"Hızlı Öldür HUD",
     "bolt.circle.fill", Tint::pink, false, u"Toggle Dravon floating Quick Kill HUD",
     u"Dravon yüzen Hızlı Öldürme panelini aç/kapat", u"Toggled Dravon Quick HUD", u"Dravon Hızlı Öldür HUD açıldı/kapatıldı",
     u"Dravon is not installed", u"Dravon kurulu değil"},
    {VantoSuiteApp::dravon, Kind::killOpenAnalytics24h, Road::envelope, u"24h Usage", u"24s Analiz", "chart.bar.xaxis",
     Tint::pink, true, u"Open Dravon 24h CPU / RAM / Disk analytics", u"Dravon 24 saatlik CPU / RAM / Disk analizini aç",
     u"Opening Dravon 24h Analytics", u"Dravon 24 Saatlik Analiz açılıyor", u"Dravon is not installed",
     u"Dravon kurulu değil"},
    {VantoSuiteApp::sorrelin, Kind::pulseToggleHUD, Road::envelope, u"Sorrelin HUD", u"Sorrelin HUD",
     "rectangle.inset.topright.filled", Tint::cyan, false, u"Show or hide the Sorrelin floating desktop telemetry HUD",
     u"Sorrelin masaüstü yüzen sensör HUD'unu aç/kapat", u"Toggled Sorrelin Floating HUD",
     u"Sorrelin Masaüstü HUD açıldı/kapatıldı", u"Sorrelin is not installed", u"Sorrelin kurulu değil"},
    {VantoSuiteApp::sorrelin, Kind::pulseOpenThermalsPower, Road::envelope, u"Thermals & Fan", u"Sıcaklık & Fan",
     "thermometer.medium", Tint::cyan, true, u"Open Sorrelin live thermal sensors, fan RPM & power view",
     u"Sorrelin canlı sıcaklık sensörleri, fan RPM ve güç ekranını aç", u"Opening Sorrelin Thermals & Power",
     u"Sorrelin Sıcaklık ve Fan ekranı açılıyor", u"Sorrelin is not installed", u"Sorrelin kurulu değil"},
};

// Turns one pair of table literals into the text for the chosen language.
QString text(const char16_t *en, const char16_t *tr, VantoLanguage language)
{
    return vantoText(QString::fromUtf16(en), QString::fromUtf16(tr), language);
}

QColor colorOf(Tint tint)
{
    // There is no default case, so a compiler that checks enum switches can point out a new Tint
    // without a colour. The invalid colour after the switch is returned only when no case matches.
    switch (tint) {
    case Tint::violet: return VantoSuiteQuickActionsStrip::memoryViolet();
    case Tint::pink: return VantoSuiteQuickActionsStrip::killerPink();
    case Tint::cyan: return VantoSuiteQuickActionsStrip::pulseCyan();
    case Tint::warning: return VantoGlassTokens::warning();
    case Tint::danger: return VantoGlassTokens::danger();
    }
    return {};
}

// A sibling's group shows when it is not the host and its tool, else its bundle, is found.
bool groupShown(VantoSuiteApp sibling, VantoSuiteApp host)
{
    // The bundle is looked for only when the tool is not found, and neither lookup is made for the
    // host itself.
    return !(sibling == host) && (sibling.isCLIAvailable() || sibling.isInstalled());
}

} // namespace

QColor VantoSuiteQuickActionsStrip::memoryViolet() { return VantoGlassTokens::accentViolet(); }
QColor VantoSuiteQuickActionsStrip::killerPink() { return QColor(255, 107, 129); }
QColor VantoSuiteQuickActionsStrip::pulseCyan() { return VantoGlassTokens::accentCyan(); }

VantoSuiteQuickActionsStrip::VantoSuiteQuickActionsStrip(VantoSuiteApp currentApp,
                                                         const std::optional<VantoVirtualMemorySummary> &vmSummary,
                                                         const std::optional<DravonLiveStatus> &killStatus,
                                                         VantoLanguage language, bool compact, Feedback onFeedback,
                                                         QWidget *parent)
    : QWidget(parent)
    , m_compact(compact)
{
    setAttribute(Qt::WA_TranslucentBackground);
    QList<VantoSuiteApp> shown;
    // This order has no effect on the screen: the list serves only as a membership test while the
    // chip table is walked.
    for (const VantoSuiteApp sibling : {VantoSuiteApp::kilnor, VantoSuiteApp::dravon, VantoSuiteApp::sorrelin})
        if (groupShown(sibling, currentApp))
            shown.append(sibling);
    // Leaving here keeps m_content null, the mark of an empty strip that isEmpty(), the size hints
    // and paintEvent() rely on.
    if (shown.isEmpty()) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        return;
    }

    m_content = new QWidget;
    auto *row =
        VantoBoxLayout::row(m_content, compact ? 6 : 8, {compact ? 2 : 14, compact ? 0 : 7, compact ? 2 : 14, compact ? 0 : 7});
    if (!compact) {
        auto *title = new QWidget;
        title->setObjectName(u"title"_s);
        auto *titleRow = VantoBoxLayout::row(title, 5, {0, 0, 2, 0});
        const QFont titleFont = vantoSystemFont(10.5, QFont::Bold);
        titleRow->addWidget(new VantoSymbolView(u"square.grid.2x2.fill"_s, 10, VantoGlassTokens::textMuted()));
        auto *label = new VantoElidedLabel(vantoText(u"Suite Actions"_s, u"Suite Hızlı İşlemler"_s, language), titleFont,
                                           VantoGlassTokens::textMuted());
        // A fixed policy holds the label at its size hint, so a narrow strip scrolls the row
        // instead of squeezing the title.
        label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        titleRow->addWidget(label);
        row->addWidget(title, 0, Qt::AlignVCenter);
    }

    for (const Chip &chip : kChips) {
        // A local copy of the target, which the click handlers below capture by value.
        const VantoSuiteApp target = chip.target;
        if (!shown.contains(target) || (compact && chip.studioOnly))
            continue;
        QString title = text(chip.titleEN, chip.titleTR, language);
        bool emphasized = false;
        // Thawing is offered only when there is something to thaw: with no summary, or a count of
        // 0, the chip is left out. With 3 frozen apps it reads "Thaw Apps (3)".
        if (chip.kind == Kind::ramThawAll) {
            if (!vmSummary || vmSummary->frozenAppCount < 1)
                continue;
            title += u" (%1)"_s.arg(vmSummary->frozenAppCount);
        } else if (chip.kind == Kind::killAllFrozen && killStatus && killStatus->problematicCount >= 1) {
            // Unlike the thaw chip, this one stays without a status or with a count of 0, under
            // its plain title. With 2 problem apps it reads "Kill Frozen (2)" and is drawn strong.
            title += u" (%1)"_s.arg(killStatus->problematicCount);
            emphasized = true;
        }
        auto *button =
            new VantoCapsuleTag(title, colorOf(chip.tint), compact ? VantoCapsuleTag::smallAction : VantoCapsuleTag::action);
        button->setSymbol(QString::fromLatin1(chip.symbol));
        if (emphasized)
            button->setProminence(VantoCapsuleTag::strong);
        const VantoSuiteCommandKind kind = chip.kind;
        // Naming the button after its command gives it an identity that changes with neither the
        // language nor the count in the title.
        button->setObjectName(kind.rawValue());
        button->setToolTip(text(chip.helpEN, chip.helpTR, language));
        if (chip.road == Road::envelope) {
            // The captures are copies, including the table entry behind the chip reference, since
            // the loop's variables are gone by the time of a click. Passing the strip as context
            // ends the connection with it.
            connect(button, &VantoCapsuleTag::clicked, this, [=] {
                const bool sent = VantoSuiteCommandBus::shared().send(kind, currentApp, target, std::nullopt,
                                                                       std::nullopt, std::nullopt, true, true);
                // The host is told before the click handler returns, and an empty callback is
                // simply passed over.
                if (onFeedback)
                    onFeedback(sent ? text(chip.successEN, chip.successTR, language)
                                    : text(chip.failureEN, chip.failureTR, language));
            });
        } else {
            connect(button, &VantoCapsuleTag::clicked, this, [=] {
                // The runner calls this on its worker thread, so it holds only copied values and
                // touches no widget.
                const auto feedbackText = [chip, target, language](const VantoSuiteCommandResult &result) {
                    // The bus's own summary wins for success and failure alike; the table's
                    // success text is used only when a successful result has no summary.
                    if (!result.summary.isEmpty())
                        return result.summary;
                    if (result.succeeded)
                        return text(chip.successEN, chip.successTR, language);
                    return vantoText(target.rawValue() + u" CLI is unavailable"_s, target.rawValue() + u" CLI bulunamadı"_s,
                                     language);
                };
                // The command may outlast this strip, which the host can replace meanwhile, so
                // onFeedback must not depend on the strip still existing.
                VantoSuiteCommandRunner::executeInBackground(kind, currentApp, target, feedbackText, onFeedback);
            });
        }
        row->addWidget(button, 0, Qt::AlignVCenter);
    }

    auto *scroll = new QScrollArea;
    scroll->setObjectName(u"scroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Resizable lets the row widen with the viewport; when the viewport is narrower than the row's
    // minimum, the row keeps that minimum and scrolls.
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setAttribute(Qt::WA_TranslucentBackground);
    scroll->viewport()->setAttribute(Qt::WA_TranslucentBackground);
    // The row was made without a parent; the scroll area takes ownership of it here. Its layout is
    // already in place, as setWidget() requires for the widget to be sized and shown properly.
    scroll->setWidget(m_content);
    m_content->setAutoFillBackground(false);    // the scroll area turns it on
    VantoBoxLayout::row(this, 0)->addWidget(scroll);
    // The height is held at the row's hint, while the width may shrink or grow.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// The row is asked directly, because a scroll area's own hint is capped and would not always give
// the full width of the chips.
QSize VantoSuiteQuickActionsStrip::sizeHint() const { return m_content ? m_content->sizeHint() : QSize(0, 0); }

QSize VantoSuiteQuickActionsStrip::minimumSizeHint() const
{
    // A minimum width of 0 lets a layout make the strip narrower than its chips, leaving the rest
    // to scrolling. The height is not given up, as the vertical scroll bar is off.
    return m_content ? QSize(0, m_content->sizeHint().height()) : QSize(0, 0);
}

void VantoSuiteQuickActionsStrip::paintEvent(QPaintEvent *)
{
    // The compact row has no ground of its own, so what lies behind it shows through.
    if (!m_content || m_compact)
        return;
    QPainter(this).fillRect(rect(), VantoGlassTokens::surface1());
}
