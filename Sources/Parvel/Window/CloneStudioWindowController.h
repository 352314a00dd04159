#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QTimer>

class CloneStudioViewModel;
class MainCloneStudioView;
#include <QMainWindow>

// Owns the studio's one main window: made on first show, hidden (never destroyed) when
// closed, its frame kept under its frame name. Closing and minimising tell the view model the
// window cannot be seen, which stops the periodic status refresh; restoring resumes it.
class CloneStudioWindowController : public QObject {
    Q_OBJECT
public:
    static inline const QString frameAutosaveName = QStringLiteral("com.tavenmoor.parvel.studioWindow");
    static constexpr QSize contentSize{1320, 840};
    static constexpr QSize minimumSize{1040, 680};

    explicit CloneStudioWindowController(CloneStudioViewModel &viewModel, QObject *parent = nullptr);
    ~CloneStudioWindowController() override;

    // Makes the window when there is none, restores it when minimised, brings it to the
    // front and tells the view model it is visible.
    void show();
    // Null until the first show.
    QMainWindow *window() const { return m_window; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QMainWindow *ensureWindow();
    void placeWindow();
    void saveFrame();
    void windowHidden();
    void applyLanguage();

    CloneStudioViewModel &m_viewModel;
    QPointer<QMainWindow> m_window;
    QTimer m_frameSave;
    bool m_wasMinimized = false;
};
