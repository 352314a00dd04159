#include "Parvel/Shell/FileDialogPrompts.h"

#include "VantoKit/FoundationUI/Text/VantoActionText.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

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

} // namespace

std::optional<QString> FileDialogPrompts::openPanel(const OpenPanel &panel)
{
    // The desktop's dialog has no place for a message above its list.
    ApplicationDialog dialog(QApplication::activeWindow(), panel.title, panel.startDirectory);
    if (panel.choose == OpenPanel::Choose::applicationBundle) {
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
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
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> FileDialogPrompts::savePanel(const SavePanel &panel)
{
    QFileDialog dialog(QApplication::activeWindow(), panel.title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(u"ZIP (*.zip)"_s);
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
    for (qsizetype index = 0; index < alert.buttons.size(); ++index) {
        QPushButton *button = box.addButton(vantoActionText(alert.buttons.at(index)),
                                            index == 0 ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
        if (index == 0)
            box.setDefaultButton(button);
        buttons.append(button);
    }
    box.exec();
    return int(buttons.indexOf(box.clickedButton()));
}
