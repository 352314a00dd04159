/*
 * Puts each question by building a dialog on the stack, running it with exec() and turning the
 * outcome into a plain value, so a call returns only once the user has answered. Both file panels
 * go through showMessage first, which switches to Qt's own dialog and makes room for a line of
 * text. The open panel uses a subclass whose accept() can take a folder as the answer. Nothing is
 * kept from one call to the next.
 */
#include "Parvel/Shell/FileDialogPrompts.h"

#include "Parvel/Shell/LaunchConfirmSheet.h"
#include "VantoKit/FoundationUI/Text/VantoActionText.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// Qt's own dialog, with the panel's message (else its title, which not every window manager
// shows) in a line above the list: the desktop's dialog has no place for one.
void showMessage(QFileDialog &dialog, const QString &title, const QString &message)
{
    // Has to come before layout() is asked: the grid belongs to Qt's own widgets, which a native
    // dialog does not have.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    auto *grid = qobject_cast<QGridLayout *>(dialog.layout());
    const QString line = message.isEmpty() ? title : message;
    if (!grid || line.isEmpty())
        return;
    struct Placed {
        QLayoutItem *item;
        int row, column, rows, columns;
    };
    // A grid layout cannot insert a row, so its items are taken out and put back one row lower:
    // row 0 becomes row 1, and row 0 is free for the label. Each position is read before
    // takeAt(0), because taking an item moves the next one to index 0.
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
    // In a mode for existing files QFileDialog::accept() would enter a chosen folder;
    // QDialog::accept() closes with it as the answer instead. The folder's suffix is compared
    // without case, so Tools.APP passes, while .desktop must be in lower case.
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

} // namespace

std::optional<QString> FileDialogPrompts::openPanel(const OpenPanel &panel)
{
    ApplicationDialog dialog(QApplication::activeWindow(), panel.title, panel.startDirectory);
    showMessage(dialog, panel.title, panel.message);
    if (panel.choose == OpenPanel::Choose::applicationBundle) {
        dialog.setFileMode(QFileDialog::ExistingFile);
        // Browsing for an application must not change the disk: this turns off creating, renaming
        // and deleting in the dialog.
        dialog.setOption(QFileDialog::ReadOnly, true);
        dialog.setNameFilter(u"*.desktop *.app *.APP"_s);
    } else if (panel.choose == OpenPanel::Choose::zipArchive) {
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilter(u"ZIP (*.zip *.ZIP)"_s);
    } else {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
    }
    // The list is tested as well as the result, since constFirst() must not be called on an empty
    // list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> FileDialogPrompts::savePanel(const SavePanel &panel)
{
    QFileDialog dialog(QApplication::activeWindow(), panel.title);
    showMessage(dialog, panel.title, panel.message);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(u"ZIP (*.zip)"_s);
    // Added only to a typed name without a suffix: "clone" becomes "clone.zip".
    dialog.setDefaultSuffix(u"zip"_s);
    dialog.selectFile(panel.proposedFileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

int FileDialogPrompts::alert(const Alert &alert)
{
    QMessageBox box(alert.style == Alert::Style::warning ? QMessageBox::Warning : QMessageBox::Information, {}, alert.message,
                    QMessageBox::NoButton, QApplication::activeWindow());
    // Names and paths come from outside: never markup.
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(alert.informativeText);
    QList<QAbstractButton *> buttons;
    // The first button accepts and is the default for Return; the rest reject. With two buttons
    // Escape counts as the second, the only one that rejects, and the answer is 1.
    for (qsizetype index = 0; index < alert.buttons.size(); ++index) {
        QPushButton *button = box.addButton(vantoActionText(alert.buttons.at(index)),
                                            index == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
        if (index == 0)
            box.setDefaultButton(button);
        buttons.append(button);
    }
    box.exec();
    // The position in the given list, whatever order the platform shows the buttons in. An empty
    // list makes Qt add its own OK button, which is not in it, so the answer is -1.
    return int(buttons.indexOf(box.clickedButton()));
}

bool FileDialogPrompts::confirmLaunch(const LaunchConfirmation &confirmation)
{
    LaunchConfirmSheet sheet(confirmation, VantoProductPalette(VantoProductPalette::deepCobalt),
                             QApplication::activeWindow());
    return sheet.exec() == QDialog::Accepted;
}
