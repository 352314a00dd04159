#include "Parvel/Sheets/FileDialogPrompts.h"
#include "ParvelUI/ViewTesting.h"
#include "Support/TestFolder.h"
#include "VantoKit/Foundation/Localization/VantoText.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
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
    // Where the panels open shows in their pictures: a folder the same on every run.
    const TestFolder start(u"panels"_s);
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

// A panel opens in the home folder at first, then where the last panel was left.
TEST(FileDialogPrompts, PanelsOpenAtHomeThenWhereTheLastOneWasLeft)
{
    QTemporaryDir backups;
    FileDialogPrompts prompts;
    QString opened;
    // Answers the next panel with `file` (cancels it when empty), noting the folder it opened at.
    const auto answerWith = [&](const QString &file) {
        QTimer::singleShot(0, [&opened, file] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            opened = dialog->directory().absolutePath();
            if (file.isEmpty()) {
                dialog->reject();
                return;
            }
            dialog->selectFile(file);
            QMetaObject::invokeMethod(dialog, "accept");
        });
    };
    const Prompts::OpenPanel importPanel{Prompts::OpenPanel::Choose::zipArchive, u"Import"_s, {}, {}};

    answerWith({});
    EXPECT_FALSE(prompts.openPanel(importPanel));
    EXPECT_EQ(opened, QDir::homePath());

    const QString archive = QDir(backups.path()).filePath(u"work.parvel.zip"_s);
    answerWith(archive);
    EXPECT_EQ(prompts.savePanel({u"Export"_s, {}, u"work.parvel.zip"_s}), archive);
    EXPECT_EQ(opened, QDir::homePath());

    answerWith({});
    EXPECT_FALSE(prompts.openPanel(importPanel));
    EXPECT_EQ(opened, backups.path());
}

// Choosing an application opens at home, even when asked for a folder that is not there (no
// "/Applications" on Linux: the dialog would open at "/" with the name typed as a file); an
// export opens in Documents, not where the application was chosen.
TEST(FileDialogPrompts, ABrowseOpensAtHomeAndAnExportInDocuments)
{
    const QString documents = QDir::home().filePath(u"Documents"_s);
    ASSERT_TRUE(QDir().mkpath(documents));
    QTemporaryDir apps;
    FileDialogPrompts prompts;
    QString opened;
    QString typed;
    const auto answerWith = [&](const QString &file) {
        QTimer::singleShot(0, [&opened, &typed, file] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            opened = dialog->directory().absolutePath();
            auto *name = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s);
            typed = name ? name->text() : QString();
            if (file.isEmpty()) {
                dialog->reject();
                return;
            }
            dialog->selectFile(file);
            QMetaObject::invokeMethod(dialog, "accept");
        });
    };
    const QString missing = u"/Applications-not-here"_s;
    answerWith({});
    EXPECT_FALSE(prompts.openPanel({Prompts::OpenPanel::Choose::applicationBundle, u"Browse"_s, {}, missing}));
    EXPECT_EQ(opened, QDir::homePath());
    EXPECT_TRUE(typed.isEmpty()) << typed.toStdString();

    const QString entry = QDir(apps.path()).filePath(u"editor.desktop"_s);
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    answerWith(entry);
    EXPECT_EQ(prompts.openPanel({Prompts::OpenPanel::Choose::applicationBundle, u"Browse"_s, {}, {}}), entry);

    answerWith({});
    EXPECT_FALSE(prompts.savePanel({u"Export"_s, {}, u"work.parvel.zip"_s}));
    EXPECT_EQ(opened, QDir(documents).absolutePath());
    QDir(documents).removeRecursively();
}

// A question in a right-to-left language mirrors: a window of its own, it takes the language's
// direction itself, its confirming button at the trailing edge, on the left.
TEST(FileDialogPrompts, AQuestionMirrorsInARightToLeftLanguage)
{
    const VantoLanguage before = VantoLanguage::current();
    VantoLanguage::setCurrent(VantoLanguage::fa);
    FileDialogPrompts prompts;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    QTimer::singleShot(0, [&] {
        QWidget *sheet = QApplication::activeModalWidget();
        if (!sheet)
            return;
        settle();
        direction = sheet->layoutDirection();
        const auto *confirm = child(sheet, u"alertButton0"_s);
        const auto *cancel = child(sheet, u"alertButton1"_s);
        const auto *message = child(sheet, u"alertMessage"_s);
        EXPECT_LT(confirm->mapTo(sheet, QPoint()).x(), cancel->mapTo(sheet, QPoint()).x());
        // The headline's sign stands on the right, before the message in its reading.
        EXPECT_LT(message->mapTo(sheet, QPoint()).x() + message->width(), sheet->width() - 40);
        saveRendered(sheet, u"studio-alert-rtl-fa"_s);
        QTest::keyClick(sheet, Qt::Key_Escape);
    });
    prompts.alert({Prompts::Alert::Style::warning, vantoText(u"Stop All Running Clones?"_s, u"Tüm Çalışan Klonlar Durdurulsun mu?"_s),
                   vantoText(u"A link asks to stop all running clones. These will be asked to quit: "_s + u"\"Work\""_s,
                             u"Bir bağlantı çalışan tüm klonların durdurulmasını istiyor. Kapanmaları istenecek: "_s + u"\"Work\""_s),
                   {vantoText(u"Stop"_s, u"Durdur"_s), vantoText(u"Cancel"_s, u"Vazgeç"_s)}});
    VantoLanguage::setCurrent(before);
    EXPECT_EQ(direction, Qt::RightToLeft);
}

// A question that erases data comes in the studio's own sheet, its red confirming button at the
// trailing edge and Cancel the default: Return answers Cancel. Other questions default to
// confirming.
TEST(FileDialogPrompts, AQuestionThatErasesDataDefaultsToCancel)
{
    FileDialogPrompts prompts;
    for (const bool destructive : {true, false}) {
        SCOPED_TRACE(destructive);
        QString sheetName;
        QString focused;
        QTimer::singleShot(0, [&] {
            QWidget *sheet = QApplication::activeModalWidget();
            if (!sheet)
                return;
            settle();
            sheetName = sheet->objectName();
            focused = sheet->focusWidget() ? sheet->focusWidget()->objectName() : QString();
            const auto *confirm = child(sheet, u"alertButton0"_s);
            const auto *cancel = child(sheet, u"alertButton1"_s);
            EXPECT_GT(confirm->mapTo(sheet, QPoint()).x(), cancel->mapTo(sheet, QPoint()).x());
            saveRendered(sheet, destructive ? u"studio-alert-destructive"_s : u"studio-alert"_s);
            QTest::keyClick(sheet, Qt::Key_Return);
        });
        const int answer = prompts.alert({Prompts::Alert::Style::warning, u"Reset Isolated Data for \"Work\"?"_s,
                                          u"This erases cookies, logins, caches, and settings."_s,
                                          {u"Reset Profile Data"_s, u"Cancel"_s}, destructive});
        EXPECT_EQ(sheetName, u"studioAlertSheet"_s);
        EXPECT_EQ(focused, destructive ? u"alertButton1"_s : u"alertButton0"_s);
        EXPECT_EQ(answer, destructive ? 1 : 0);
    }
}
