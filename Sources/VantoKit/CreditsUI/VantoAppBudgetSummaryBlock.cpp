/*
 * Builds a fixed view of spending from the values passed to the constructor, with no state kept
 * and no signals connected. The header comes first, with a badge if the budget's flags call for
 * one, then either a line for each of the two periods or a sentence saying that no cap is set, and
 * last the warnings. A period with a cap above 0 also gets a progress bar, and the same test
 * decides the wording of its figures, so text and bar agree.
 */
#include "VantoKit/CreditsUI/VantoAppBudgetSummaryBlock.h"

#include "VantoKit/Credits/VantoCreditsUIFormatter.h"
#include "VantoKit/Chrome/VantoCompactProgressBar.h"
#include "VantoKit/CreditsUI/VantoCreditsViewParts.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/FoundationUI/Layout/VantoBoxLayout.h"
#include "VantoKit/FoundationUI/Symbols/VantoSymbolView.h"
#include "VantoKit/FoundationUI/Text/VantoPlainLabel.h"
#include "VantoKit/FoundationUI/Text/VantoTextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;
using VantoCreditsUIFormatter::formatCredits;

namespace {

// A missing cap, 0 and a negative number all count as no cap, which also keeps a bar from being
// drawn for them.
bool hasCap(std::optional<double> cap) { return cap && *cap > 0; }

// Both limits belong to the stronger colour: 0.79 gives success, 0.8 gives warning and 1 gives
// danger.
QColor barTint(double ratio)
{
    if (ratio >= 1)
        return VantoGlassTokens::danger();
    return ratio >= 0.8 ? VantoGlassTokens::warning() : VantoGlassTokens::success();
}

} // namespace

// The percentage comes from the ratio passed in and is not worked out from spent and cap, so the
// caller must pass values that belong together.
QString VantoAppBudgetSummaryBlock::periodFigures(double spent, std::optional<double> cap, std::optional<double> ratio,
                                                  VantoLanguage language)
{
    const QString unit = vantoText(u"cr"_s, u"kr"_s, language);
    if (!hasCap(cap))
        return formatCredits(spent, language) + u' ' + unit + u" · "_s + vantoText(u"No cap"_s, u"Limitsiz"_s, language);
    // A missing, infinite or NaN ratio is shown as 0%, which also keeps such values out of the
    // integer conversion below.
    const double shown = ratio && std::isfinite(*ratio) ? *ratio : 0;
    // Rounds to whole percent and stops at 999, so a ratio of 12.5 shows 999% and not 1250%. The
    // bar uses the unrounded ratio: 0.996 reads as 100% while its bar still has the warning
    // colour.
    const double percent = std::min(std::round(shown * 100), 999.0);
    return formatCredits(spent, language) + u" / "_s + formatCredits(*cap, language) + u' ' + unit + u" ("_s +
           QString::number(qint64(percent)) + u"%)"_s;
}

VantoAppBudgetSummaryBlock::VantoAppBudgetSummaryBlock(const QString &appName,
                                                       const std::optional<VantoAppBudgetStatus> &budget,
                                                       const QList<VantoBudgetWarning> &warnings,
                                                       VantoLanguage language, QWidget *parent)
    : QWidget(parent)
{
    const auto t = [language](const QString &en, const QString &tr) { return vantoText(en, tr, language); };
    auto *column = VantoBoxLayout::column(this, 8);

    auto *header = VantoBoxLayout::row(nullptr, 6);
    header->addWidget(new VantoSymbolView(u"gauge.with.dots.needle.33percent"_s, 12, VantoGlassTokens::textSecondary(), this));
    QLabel *title = vantoPlainLabel(new QLabel(this), t(appName + u" Spending"_s, appName + u" Harcaması"_s),
                                    vantoSystemFont(11.5, QFont::DemiBold), VantoGlassTokens::textPrimary());
    title->setObjectName(u"title"_s);
    header->addWidget(title);
    header->addStretch();
    // The badge follows the budget's own flags, not the ratios below. When both flags are set,
    // "Cap Reached" wins over "Near Cap".
    if (budget && (budget->exceeded || budget->nearLimit)) {
        QLabel *badge = budget->exceeded
                            ? VantoCreditsViewParts::badge(t(u"Cap Reached"_s, u"Limit Doldu"_s), VantoGlassTokens::danger(), this)
                            : VantoCreditsViewParts::badge(t(u"Near Cap"_s, u"Limite Yakın"_s), VantoGlassTokens::warning(), this);
        badge->setObjectName(u"badge"_s);
        header->addWidget(badge);
    }
    column->addLayout(header);

    if (budget) {
        // One entry for each period, so both lines are built by the same loop. The name is the
        // start of the object names, giving "todayFigures" and "monthBar", and is not shown.
        const struct {
            QString name;
            QString title;
            double spent;
            std::optional<double> cap;
            std::optional<double> ratio;
        } periods[] = {
            {u"today"_s, t(u"Today"_s, u"Bugün"_s), budget->spentTodayCredits, budget->dailyLimitCredits,
             budget->effectiveDailyRatio()},
            {u"month"_s, t(u"This Month"_s, u"Bu Ay"_s), budget->spentMonthCredits, budget->monthlyLimitCredits,
             budget->effectiveMonthlyRatio()},
        };
        for (const auto &period : periods) {
            auto *rows = VantoBoxLayout::column(nullptr, 4);
            auto *line = VantoBoxLayout::row(nullptr, 6);
            line->addWidget(vantoPlainLabel(new QLabel(this), period.title, vantoSystemFont(11), VantoGlassTokens::textSecondary()));
            line->addStretch();
            // Decides three things together: heavier text, primary colour and a bar. Without a cap
            // the line is lighter and has no bar.
            const bool capped = hasCap(period.cap);
            QLabel *figures = vantoPlainLabel(
                new QLabel(this), periodFigures(period.spent, period.cap, period.ratio, language),
                vantoSystemFont(11, capped ? QFont::Medium : QFont::Normal),
                capped ? VantoGlassTokens::textPrimary() : VantoGlassTokens::textSecondary());
            figures->setObjectName(period.name + u"Figures"_s);
            line->addWidget(figures);
            rows->addLayout(line);
            if (capped) {
                // A missing ratio gives a bar at 0, matching the 0% in the figures.
                const double ratio = period.ratio.value_or(0);
                auto *bar = new VantoCompactProgressBar(ratio, barTint(ratio), this);
                bar->setObjectName(period.name + u"Bar"_s);
                rows->addWidget(bar);
            }
            column->addLayout(rows);
        }
    } else {
        QLabel *none = vantoPlainLabel(
            new QLabel(this),
            t(u"No spending cap configured for "_s + appName + u" yet."_s, appName + u" için henüz harcama limiti tanımlanmadı."_s),
            vantoSystemFont(11), VantoGlassTokens::textMuted());
        none->setObjectName(u"noBudget"_s);
        none->setWordWrap(true);
        column->addWidget(none);
    }

    // Does not depend on the budget: warnings are listed even below the sentence that no cap is
    // configured.
    if (!warnings.isEmpty()) {
        auto *list = VantoBoxLayout::column(nullptr, 5);
        for (const VantoBudgetWarning &warning : warnings) {
            const bool critical = warning.isCritical();
            const QColor color = critical ? VantoGlassTokens::danger() : VantoGlassTokens::warning();
            // The icon and colour both follow isCritical, so the two levels can be told apart by
            // shape as well.
            QWidget *row = VantoCreditsViewParts::messageRow(
                critical ? u"exclamationmark.octagon.fill"_s : u"exclamationmark.triangle.fill"_s, color, warning.message,
                color, 11, 0.14, 0.32, this);
            // The warning's id in the name lets a single row be found among several.
            row->setObjectName(u"warning:"_s + warning.id());
            list->addWidget(row);
        }
        column->addLayout(list);
    }
}
