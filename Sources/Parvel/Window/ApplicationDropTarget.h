#pragma once

#include <QObject>
#include <QWidget>

class CloneStudioViewModel;
class MainCloneUIState;
class QMimeData;

// Over the whole window while a drag that carries a local file hovers: a dimmed backdrop and a
// dashed card asking for an application bundle. It takes no mouse events.
class DropOverlay : public QWidget {
    Q_OBJECT
public:
    DropOverlay(CloneStudioViewModel &viewModel, QWidget *parent = nullptr);

    QString message() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CloneStudioViewModel &m_viewModel;
};

// Makes `root` take drops of application bundles: a drag is accepted when it carries a local
// file, which shows the overlay; a drop opens the creation wizard on the first local file when
// that is an application bundle, and does nothing for any other file.
class ApplicationDropTarget : public QObject {
    Q_OBJECT
public:
    ApplicationDropTarget(CloneStudioViewModel &viewModel, MainCloneUIState &uiState, QWidget *root);

    DropOverlay *overlay() const { return m_overlay; }
    // The first local file of the data, or nothing.
    static QString firstLocalFile(const QMimeData *data);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    CloneStudioViewModel &m_viewModel;
    MainCloneUIState &m_uiState;
    DropOverlay *m_overlay;
};
