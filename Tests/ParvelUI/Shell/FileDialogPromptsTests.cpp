#include "Parvel/Shell/FileDialogPrompts.h"
#include "ParvelUI/ViewTesting.h"

#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

struct Shown {
    QString message;
    bool messageAboveList = false;
    QString screenshot;
};

// Runs `ask` and, once its dialog is up, reads its message line, saves a picture of it and
// cancels it.
Shown whileOpen(const QString &name, const std::function<std::optional<QString>()> &ask)
{
    Shown shown;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialog->resize(640, 420);
        settle();
        if (auto *line = child<QLabel>(dialog, u"panelMessage"_s)) {
            shown.message = line->text();
            const QWidget *list = dialog->findChild<QWidget *>(u"listView"_s);
            shown.messageAboveList = list && line->isVisible() && line->geometry().bottom() < list->mapTo(dialog, QPoint()).y();
        }
        shown.screenshot = saveRendered(dialog, name);
        dialog->reject();
    });
    EXPECT_FALSE(ask().has_value());
    return shown;
}

} // namespace

// The message of each panel (else its title) stands above the list, as plain text, in the
// language it was written in.
TEST(FileDialogPrompts, PanelsShowTheirMessageAboveTheList)
{
    QTemporaryDir start;
    FileDialogPrompts prompts;
    const QString dataRoot = u"Klon profilleri diğer uygulamaların verilerinden ayrı dursun diye ~/.local/share/ dışında bir klasör seçin."_s;
    const Shown folder = whileOpen(u"FileDialogFolderMessage"_s, [&] {
        return prompts.openPanel({Prompts::OpenPanel::Choose::folder, u"Varsayılan Kök Klasörü Seçin"_s, dataRoot, start.path()});
    });
    EXPECT_EQ(folder.message, dataRoot);
    EXPECT_TRUE(folder.messageAboveList);

    const Shown bundle = whileOpen(u"FileDialogBrowseTitle"_s, [&] {
        return prompts.openPanel(
            {Prompts::OpenPanel::Choose::applicationBundle, u"Select an Application (.desktop or .app) to Clone"_s, {}, start.path()});
    });
    EXPECT_EQ(bundle.message, u"Select an Application (.desktop or .app) to Clone"_s);
    EXPECT_TRUE(bundle.messageAboveList);

    const QString markup = u"<b>Saves</b> the clone into a portable .zip archive."_s;
    const Shown save = whileOpen(u"FileDialogSaveMessage"_s,
                                 [&] { return prompts.savePanel({u"Export Backup for \"Mail\""_s, markup, u"Mail.parvel.zip"_s}); });
    EXPECT_EQ(save.message, markup);
    EXPECT_TRUE(save.messageAboveList);
}
