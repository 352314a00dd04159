#pragma once

#include "ParvelCore/Model/CloneActionReport.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>
#include <utility>

class CloneStudioViewModel;
class VantoElidedLabel;
class QBoxLayout;
class QLabel;
class VantoCompactProgressBar;
class VantoStyledButton;

// The migration banner's content: how many clones keep their data in the protected folder,
// why that matters, and the button that moves them out.
class MigrationGuidanceBanner : public QWidget {
    Q_OBJECT
public:
    explicit MigrationGuidanceBanner(CloneStudioViewModel &viewModel, QWidget *parent = nullptr);

    void refresh();

private:
    void applyLanguage();

    CloneStudioViewModel &m_viewModel;
    QLabel *m_title;
    QLabel *m_explanation;
    VantoStyledButton *m_move;
};

// The report banner's content: the last long operation's state, title, time and summary, how
// far its copy is while one runs, its steps, and the auto-fix, force-stop, step-list and close
// buttons. The main window gives it its tint.
class QTimer;

class ActionReportBanner : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor tint READ tint WRITE setTint)
public:
    explicit ActionReportBanner(CloneStudioViewModel &viewModel, QWidget *parent = nullptr);

    QColor tint() const { return m_tint; }
    void setTint(const QColor &tint);
    void refresh();

private:
    // The copy's bar and bytes, changed in place as the numbers come (at most ~10 times a second).
    void showCopyProgress();
    // The spinner while the report runs, else the outcome's symbol: made again only when it
    // changes, as are the step rows from the first step that changed on.
    void showStatus(const CloneActionReport &report);
    void showStepRows(const QList<CloneActionStep> &steps);

    CloneStudioViewModel &m_viewModel;
    QColor m_tint;
    QWidget *m_status;
    VantoElidedLabel *m_title;
    QLabel *m_duration;
    VantoElidedLabel *m_summary;
    QWidget *m_copyProgress;
    VantoCompactProgressBar *m_copyBar;
    QLabel *m_copyBytes;
    VantoStyledButton *m_autoFix;
    VantoStyledButton *m_forceStop;
    VantoStyledButton *m_toggle;
    VantoStyledButton *m_close;
    QWidget *m_steps;
    // What the status and the step rows show now. Each one made again lays out the window's
    // columns once it is shown, and a report changes a step at a time.
    std::optional<std::pair<QString, QColor>> m_statusShown;
    QList<CloneActionStep> m_stepsShown;
    // Keeps a running report's elapsed time going between the report's own changes.
    QTimer *m_elapsedTicker;
};
