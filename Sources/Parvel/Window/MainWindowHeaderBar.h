#pragma once

#include <QWidget>

class CloneStudioViewModel;
class VantoElidedLabel;
class QAbstractButton;
class QHBoxLayout;
class QLabel;
class VantoStyledButton;
class QLineEdit;

// The strip at the top of the studio window: brand mark, title, version badge and subtitle
// at the leading side; the search field and the four tool buttons at the trailing side. The
// tool group keeps its width first; the title group gives way (its subtitle cut) before it.
class MainWindowHeaderBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int searchMinimumWidth = 150;
    static constexpr int searchIdealWidth = 195;
    static constexpr int searchMaximumWidth = 225;
    static constexpr int minimumGap = 8;

    explicit MainWindowHeaderBar(CloneStudioViewModel &viewModel, QWidget *parent = nullptr);

protected:
    // The search field's focus: coming, the model prepares the search; going, it may let go.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *makeTitleGroup();
    QWidget *makeToolGroup();
    QWidget *makeSearchField();
    void applyLanguage();
    void showSearchQuery();

    CloneStudioViewModel &m_viewModel;
    VantoElidedLabel *m_subtitle = nullptr;
    QLineEdit *m_searchText = nullptr;
    QAbstractButton *m_clearSearch = nullptr;
    QAbstractButton *m_doctor = nullptr;
    QHBoxLayout *m_titleLine = nullptr;
    QWidget *m_versionBadge = nullptr;
    VantoStyledButton *m_webApp = nullptr;
    VantoStyledButton *m_newClone = nullptr;
    QAbstractButton *m_settings = nullptr;
};
