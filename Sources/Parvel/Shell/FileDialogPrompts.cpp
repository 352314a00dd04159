#include "Parvel/Shell/FileDialogPrompts.h"

#include <QApplication>
#include <QFileDialog>

std::optional<QString> FileDialogPrompts::openPanel(const OpenPanel &panel)
{
    // Bundles are folders here: both choices pick one folder; the caller checks what it got.
    // The desktop's dialog has no place for a message above its list.
    QFileDialog dialog(QApplication::activeWindow(), panel.title, panel.startDirectory);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setOption(QFileDialog::ReadOnly, panel.choose == OpenPanel::Choose::applicationBundle);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}
