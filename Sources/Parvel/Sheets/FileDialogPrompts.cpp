#include "Parvel/Sheets/FileDialogPrompts.h"

#include "Parvel/Sheets/LaunchConfirmSheet.h"
#include "Parvel/Widgets/StudioWidgets.h"
#include "VantoKit/Chrome/VantoGlassButtonStyle.h"
#include "VantoKit/Chrome/VantoGroundBackground.h"
#include "VantoKit/Chrome/VantoPrimaryButtonStyle.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/Foundation/Design/VantoProductPalette.h"
#include "VantoKit/FoundationUI/Localization/VantoLanguageEnvironment.h"
#include "VantoKit/FoundationUI/Text/VantoActionText.h"
#include "VantoKit/FoundationUI/Text/VantoTextStyle.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QKeyEvent>
#include <QStandardPaths>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Qt's own dialog, with the panel's message (else its title, which not every window manager
// shows) in a line above the list: the desktop's dialog has no place for one.
void showMessage(QFileDialog &dialog, const QString &title, const QString &message)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    auto *grid = qobject_cast<QGridLayout *>(dialog.layout());
    const QString line = message.isEmpty() ? title : message;
    if (!grid || line.isEmpty())
        return;
    struct Placed {
        QLayoutItem *item;
        int row, column, rows, columns;
    };
    QList<Placed> placed;
    while (grid->count() > 0) {
        Placed p{};
        grid->getItemPosition(0, &p.row, &p.column, &p.rows, &p.columns);
        p.item = grid->takeAt(0);
        placed.append(p);
    }
    for (const Placed &p : std::as_const(placed))
        grid->addItem(p.item, p.row + 1, p.column, p.rows, p.columns, p.item->alignment());
    auto *label = new QLabel(line, &dialog);
    label->setObjectName(u"panelMessage"_s);
    label->setTextFormat(Qt::PlainText); // names and paths come from outside
    label->setWordWrap(true);
    grid->addWidget(label, 0, 0, 1, grid->columnCount());
}

// Takes an application as it is chosen: a bundle folder is not opened like other folders, and
// a desktop entry file is taken as well.
class ApplicationDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

protected:
    void accept() override
    {
        const QStringList chosen = selectedFiles();
        const QFileInfo info(chosen.value(0));
        if (!chosen.isEmpty() && ((info.isDir() && info.suffix().compare(u"app"_s, Qt::CaseInsensitive) == 0) ||
                                  (info.isFile() && info.fileName().endsWith(u".desktop"_s)))) {
            QDialog::accept();
            return;
        }
        QFileDialog::accept();
    }
};

// A question in the studio's own look: a ground of the studio's palette, the message and its
// detail as plain text (names and paths come from outside), and the buttons at the trailing
// edge. Return presses the focused button, at first the default one: the confirming button,
// or Cancel where confirming erases data. Escape answers none.
class AlertSheet : public QDialog {
public:
    AlertSheet(const Prompts::Alert &alert, QWidget *parent)
        : QDialog(parent)
    {
        setObjectName(u"studioAlertSheet"_s);
        // A window of its own takes no direction from the studio's: it mirrors in a
        // right-to-left language itself.
        vantoContentLayoutDirection(this, VantoLanguage::current());
        setWindowModality(Qt::WindowModal);
        setWindowTitle(alert.message);
        setFixedWidth(440);
        m_ground = new VantoGroundBackground(VantoProductPalette::deepCobalt, this);
        m_ground->lower();
        QBoxLayout *column = StudioWidgets::column(this, 10, {20, 18, 20, 16});
        auto *headline = new QWidget;
        QBoxLayout *headlineRow = StudioWidgets::row(headline, 10);
        const bool warning = alert.style == Prompts::Alert::Style::warning || alert.isDestructive;
        headlineRow->addWidget(StudioWidgets::symbol(warning ? u"exclamationmark.triangle.fill"_s : u"info.circle.fill"_s, 18,
                                                     warning ? VantoGlassTokens::warning() : StudioWidgets::accent()),
                               0, Qt::AlignTop);
        QLabel *message = StudioWidgets::label(u"alertMessage"_s, vantoSystemFont(14, QFont::Bold), VantoGlassTokens::textPrimary());
        message->setWordWrap(true);
        message->setText(alert.message);
        headlineRow->addWidget(message, 1);
        column->addWidget(headline);
        QLabel *detail = StudioWidgets::label(u"alertDetail"_s, vantoSystemFont(12), VantoGlassTokens::textSecondary());
        detail->setWordWrap(true);
        detail->setText(alert.informativeText);
        detail->setVisible(!alert.informativeText.isEmpty());
        column->addWidget(detail);
        auto *buttons = new QWidget;
        QBoxLayout *buttonRow = StudioWidgets::row(buttons, 8);
        buttonRow->addStretch(1);
        for (qsizetype index = 0; index < alert.buttons.size(); ++index) {
            VantoStyledButton *button = nullptr;
            if (index == 0 && alert.isDestructive)
                button = new TintedGlassButton(alert.buttons.at(index), VantoGlassTokens::danger());
            else if (index == 0)
                button = new VantoPrimaryButtonStyle(alert.buttons.at(index));
            else
                button = new VantoGlassButtonStyle(alert.buttons.at(index));
            button->setObjectName(u"alertButton"_s + QString::number(index));
            button->setFocusPolicy(Qt::StrongFocus);
            connect(button, &QAbstractButton::clicked, this, [this, index] {
                m_answer = int(index);
                accept();
            });
            m_buttons.append(button);
        }
        // The confirming button stands at the trailing edge, as the desktop's dialogs have it.
        for (auto it = m_buttons.crbegin(); it != m_buttons.crend(); ++it)
            buttonRow->addWidget(*it);
        column->addWidget(buttons);
        if (!m_buttons.isEmpty())
            m_default = alert.isDestructive ? m_buttons.constLast() : m_buttons.constFirst();
    }

    int answer() const { return m_answer; }

protected:
    void showEvent(QShowEvent *event) override
    {
        QDialog::showEvent(event);
        if (m_default)
            m_default->setFocus(Qt::OtherFocusReason);
    }
    void resizeEvent(QResizeEvent *event) override
    {
        QDialog::resizeEvent(event);
        m_ground->setGeometry(rect());
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_default) {
            auto *focused = qobject_cast<QAbstractButton *>(focusWidget());
            (focused && m_buttons.contains(focused) ? focused : m_default)->click();
            return;
        }
        QDialog::keyPressEvent(event);
    }

private:
    QWidget *m_ground;
    QList<QAbstractButton *> m_buttons;
    QAbstractButton *m_default = nullptr;
    int m_answer = -1;
};

} // namespace

QString FileDialogPrompts::startFolder(const QString &given) const
{
    // A folder that is not there would open the dialog at "/" with its name typed as a file.
    if (!given.isEmpty() && QFileInfo(given).isDir())
        return given;
    return !m_lastFolder.isEmpty() && QFileInfo(m_lastFolder).isDir() ? m_lastFolder : QDir::homePath();
}

QString FileDialogPrompts::saveFolder() const
{
    if (!m_lastSaveFolder.isEmpty() && QFileInfo(m_lastSaveFolder).isDir())
        return m_lastSaveFolder;
    for (const auto location : {QStandardPaths::DocumentsLocation, QStandardPaths::DesktopLocation}) {
        const QString folder = QStandardPaths::writableLocation(location);
        if (!folder.isEmpty() && folder != QDir::homePath() && QFileInfo(folder).isDir())
            return folder;
    }
    return QDir::homePath();
}

void FileDialogPrompts::remember(const QString &chosen, bool isFolder)
{
    m_lastFolder = isFolder ? chosen : QFileInfo(chosen).absolutePath();
}

std::optional<QString> FileDialogPrompts::openPanel(const OpenPanel &panel)
{
    ApplicationDialog dialog(QApplication::activeWindow(), panel.title, startFolder(panel.startDirectory));
    showMessage(dialog, panel.title, panel.message);
    if (panel.choose == OpenPanel::Choose::applicationBundle) {
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setOption(QFileDialog::ReadOnly, true);
        dialog.setNameFilter(u"*.desktop *.app *.APP"_s);
    } else if (panel.choose == OpenPanel::Choose::zipArchive) {
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilter(u"ZIP (*.zip *.ZIP)"_s);
    } else {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString chosen = dialog.selectedFiles().constFirst();
    // An application bundle is a folder, but the one to come back to is where it lies.
    remember(chosen, panel.choose == OpenPanel::Choose::folder);
    return chosen;
}

std::optional<QString> FileDialogPrompts::savePanel(const SavePanel &panel)
{
    QFileDialog dialog(QApplication::activeWindow(), panel.title, saveFolder());
    showMessage(dialog, panel.title, panel.message);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(u"ZIP (*.zip)"_s);
    dialog.setDefaultSuffix(u"zip"_s);
    dialog.selectFile(panel.proposedFileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString chosen = dialog.selectedFiles().constFirst();
    remember(chosen, false);
    m_lastSaveFolder = QFileInfo(chosen).absolutePath();
    return chosen;
}

int FileDialogPrompts::alert(const Alert &alert)
{
    AlertSheet sheet(alert, QApplication::activeWindow());
    sheet.exec();
    return sheet.answer();
}

int FileDialogPrompts::confirmLaunch(const LaunchConfirmation &confirmation)
{
    LaunchConfirmSheet sheet(confirmation, VantoProductPalette(VantoProductPalette::deepCobalt),
                             QApplication::activeWindow());
    sheet.exec();
    return sheet.answer();
}
