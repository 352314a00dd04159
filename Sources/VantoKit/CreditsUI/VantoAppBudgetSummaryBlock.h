#pragma once

#include "VantoKit/Credits/VantoAppBudgetStatus.h"
#include "VantoKit/Credits/VantoBudgetWarning.h"
#include "VantoKit/Foundation/Localization/VantoLanguage.h"

#include <QWidget>

// What the running application spent today and this month against its caps, a near-cap or
// cap-reached badge and the gateway's budget warnings; read-only, from plain values (the host
// makes a new one when they change).
class VantoAppBudgetSummaryBlock : public QWidget {
    Q_OBJECT
public:
    VantoAppBudgetSummaryBlock(const QString &appName, const std::optional<VantoAppBudgetStatus> &budget,
                               const QList<VantoBudgetWarning> &warnings, VantoLanguage language,
                               QWidget *parent = nullptr);

    // "85 / 100 cr (85%)", or "12 cr · No cap" without a cap above 0.
    static QString periodFigures(double spent, std::optional<double> cap, std::optional<double> ratio,
                                 VantoLanguage language);
};
