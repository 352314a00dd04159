#pragma once

#include <QWidget>

class CloneStudioViewModel;
class QBoxLayout;
class QLabel;
class VantoStyledButton;

// In place of an empty clone list: what the product does (or, while nothing runs, how to get
// a clone running), and the three ways to start; or, where a search hides every clone, that
// nothing matches and a button that clears the search.
class EmptyClonesState : public QWidget {
    Q_OBJECT
public:
    explicit EmptyClonesState(CloneStudioViewModel &viewModel, QWidget *parent = nullptr);
    // As narrow as its widest button: the message narrows and the buttons go one above the
    // other (fitToWidth), so a hidden empty state never holds the window wider.
    QSize minimumSizeHint() const override;

    void refresh();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitToWidth();

    CloneStudioViewModel &m_viewModel;
    QLabel *m_title;
    QLabel *m_message;
    QLabel *m_tip;
    VantoStyledButton *m_cloneApp;
    VantoStyledButton *m_webApp;
    VantoStyledButton *m_browse;
    VantoStyledButton *m_clearSearch;
    QBoxLayout *m_buttonRow;
};
