#pragma once

#include "ParvelCore/Model/CloneActionReport.h"

#include <QColor>
#include <QWidget>

class CloneStudioViewModel;
class MainCloneUIState;
class QStackedWidget;
class QVBoxLayout;

// The studio window's centre column: the migration banner and the report banner while they
// apply, above the pane of the selected section.
class MainContentPane : public QWidget {
    Q_OBJECT
public:
    MainContentPane(CloneStudioViewModel &viewModel, MainCloneUIState &uiState, QWidget *parent = nullptr);

    // The report banner's tint for an outcome.
    static QColor reportTint(CloneStepOutcome outcome);

private:
    void showBanners();
    void showSection();

    CloneStudioViewModel &m_viewModel;
    MainCloneUIState &m_uiState;
    QWidget *m_migrationBanner = nullptr;
    QWidget *m_reportBanner = nullptr;
    QWidget *m_reportContent = nullptr;
    QStackedWidget *m_panes = nullptr;
    QWidget *m_clonesPane = nullptr;
    QWidget *m_catalogPane = nullptr;
    QWidget *m_groupsPane = nullptr;
};
