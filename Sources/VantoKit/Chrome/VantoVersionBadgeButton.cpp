/*
 * Shows the version as a clickable badge and opens the version and logs panel from it in a
 * window-modal sheet. A click only sets a flag in the sheet state, whose change signal then opens
 * or closes the dialog. The panel's close callback and the dialog's finished signal both clear the
 * flag, so it follows the sheet whichever way the sheet is closed.
 */
#include "VantoKit/Chrome/VantoVersionBadgeButton.h"

#include "VantoKit/Chrome/VantoFeedbackButton.h"
#include "VantoKit/FoundationUI/Design/VantoGlassShape.h"
#include "VantoKit/Chrome/VantoVersionAndLogsView.h"
#include "VantoKit/Chrome/VantoVersionSheetState.h"
#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/FoundationUI/Layout/VantoBoxLayout.h"
#include "VantoKit/FoundationUI/Version/VantoVersionBadge.h"

#include <QAbstractButton>
#include <QDialog>
#include <QHBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The version badge made a button: it takes clicks within its capsule only, and no focus.
class VersionCapsuleButton : public QAbstractButton {
public:
    VersionCapsuleButton(const VantoAppVersion &version, bool showBuild, QWidget *parent = nullptr)
        : QAbstractButton(parent)
        , m_badge(new VantoVersionBadge(version, showBuild, this))
    {
        // The badge covers the whole button and would otherwise receive the clicks in its place.
        m_badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setAccessibleName(m_badge->text());
    }

    QSize sizeHint() const override { return m_badge->sizeHint(); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // The base class leaves painting to its subclasses; the badge is a child that draws itself, so
    // nothing remains to be drawn here.
    void paintEvent(QPaintEvent *) override {}
    void resizeEvent(QResizeEvent *) override { m_badge->setGeometry(rect()); }
    bool hitButton(const QPoint &pos) const override
    {
        // Adding half a pixel tests the centre of the pixel rather than its corner: position (3,
        // 4) is tested as (3.5, 4.5).
        return VantoGlassShape::path(rect(), VantoGlassShape::capsule).contains(QPointF(pos) + QPointF(0.5, 0.5));
    }

private:
    VantoVersionBadge *m_badge;
};

} // namespace

// A null `logger` selects the logger shared under `appName`, so callers without one of their own
// can leave it out.
VantoVersionBadgeButton::VantoVersionBadgeButton(const QString &appName, const VantoAppVersion &version,
                                                 VantoAppLogger *logger, VantoProductPalette palette,
                                                 VantoLanguage language, bool showBuild, bool showFeedbackButton,
                                                 QWidget *parent)
    : QWidget(parent)
    , m_appName(appName)
    , m_version(version)
    , m_logger(logger ? *logger : VantoAppLogger::shared(appName))
    , m_palette(palette)
    , m_language(language)
    , m_sheetState(new VantoVersionSheetState(this))
{
    setObjectName(u"vantoVersionBadgeButton"_s);
    m_sheetState->setObjectName(u"vantoVersionSheetState"_s);
    auto *row = VantoBoxLayout::row(this, 5);
    auto *capsule = new VersionCapsuleButton(version, showBuild);
    capsule->setObjectName(u"versionBadgeCapsule"_s);
    capsule->setToolTip(tooltipText(version, language));
    row->addWidget(capsule, 0, Qt::AlignVCenter);
    if (showFeedbackButton)
        row->addWidget(new VantoFeedbackButton(appName, version, VantoFeedbackKind::feature, language,
                                               VantoFeedbackButtonStyle::compactIcon),
                       0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    connect(capsule, &QAbstractButton::clicked, m_sheetState, [this] { m_sheetState->setPresented(true); });
    connect(m_sheetState, &VantoVersionSheetState::isPresentedChanged, this,
            [this](bool presented) { presented ? present() : dismiss(); });
}

QString VantoVersionBadgeButton::tooltipText(const VantoAppVersion &version, VantoLanguage language)
{
    const QString detailed = version.detailedDisplay();
    return vantoText(u"Version "_s + detailed + u" — Click to view Release History & Logs"_s,
                     u"Sürüm "_s + detailed + u" — Sürüm Geçmişi ve Logları görmek için tıklayın"_s, language);
}

void VantoVersionBadgeButton::present()
{
    // While a sheet exists a further request changes nothing, so there is at most one per badge.
    if (m_sheet)
        return;
    // A child of the badge, so the sheet goes with it.
    auto *sheet = new QDialog(this);
    sheet->setObjectName(u"versionAndLogsSheet"_s);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setWindowTitle(m_appName + u" · "_s + vantoText(u"Version & Logs"_s, u"Sürüm & Loglar"_s, m_language));
    auto *layout = VantoBoxLayout::row(sheet, 0);
    // The callbacks below may run after the state is gone. A QPointer becomes null when its object
    // is deleted, and a late close then does nothing.
    const QPointer<VantoVersionSheetState> state = m_sheetState;
    auto *panel = new VantoVersionAndLogsView(m_appName, m_version, m_logger, m_palette, m_language, {}, [state] {
        if (state)
            state->setPresented(false);
    });
    panel->setMinimumSize(720, 560);
    layout->addWidget(panel);
    // Escape in the dialog itself, or the window closed by the system.
    connect(sheet, &QDialog::finished, m_sheetState, [state] {
        if (state)
            state->setPresented(false);
    });
    m_sheet = sheet;
    // Returns at once instead of waiting for the dialog to end, which is why closing is reported
    // through finished.
    sheet->open();
}

// Reached when the flag is cleared, be it by the panel or by the dialog itself; without a sheet
// there is nothing to close.
void VantoVersionBadgeButton::dismiss()
{
    if (m_sheet)
        m_sheet->close();
}
