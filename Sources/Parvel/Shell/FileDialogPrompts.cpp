#include "Parvel/Shell/FileDialogPrompts.h"

#include "VantoKit/FoundationUI/Text/VantoActionText.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

using namespace Qt::StringLiterals;

std::optional<QString> FileDialogPrompts::openPanel(const OpenPanel &panel)
{
    // The desktop's dialog has no place for a message above its list.
    QFileDialog dialog(QApplication::activeWindow(), panel.title, panel.startDirectory);
    if (panel.choose == OpenPanel::Choose::zipArchive) {
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilter(u"ZIP (*.zip *.ZIP)"_s);
    } else {
        // Bundles are folders here: both choices pick one folder; the caller checks what it got.
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        dialog.setOption(QFileDialog::ReadOnly, panel.choose == OpenPanel::Choose::applicationBundle);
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
