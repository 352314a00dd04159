#include "Parvel/Sheets/FileDialogPrompts.h"
#include "Parvel/Sheets/LaunchConfirmSheet.h"
#include "ParvelUI/ViewTesting.h"
#include "VantoKit/Chrome/VantoProminentButton.h"

#include "ParvelCore/Builder/CloneArchiveService.h"
#include "Platform/Desktop/ApplicationRegistry.h"
#include "ShellTesting.h"
#include "Support/ArchiveTesting.h"
#include "Support/FileTesting.h"
#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/Foundation/Localization/VantoTextDirection.h"

#include <QProcess>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

const Prompts::LaunchConfirmation english{
    u"Keep \"Calculator\" With the Backup's Launch Settings?"_s,
    u"This backup sets what the clone runs. Keep it only if you trust where it came from."_s,
    {u"Source application: Python (/usr/share/applications/python3.11.desktop)"_s, u"Program: /usr/bin/python3.11"_s,
     u"Launch arguments: -c 'import os; os.system('\\''id'\\'')'"_s, u"Environment: LESSOPEN=|/tmp/x %s"_s,
     u"Left out, not a variable name: NODE_OPTIONS=--import, X\\nLD_PRELOAD"_s, u"Profile data files: 1 (12 bytes)"_s},
    u"Programs read their profile when they start, so this backup's profile data can change what runs. Import backups "
    u"only from people you trust."_s,
    {u"Keep"_s, u"Drop Launch Settings"_s, u"Cancel"_s}};

const Prompts::LaunchConfirmation turkish{
    u"\"Hesap Makinesi\" Yedeğin Başlatma Ayarlarıyla Tutulsun mu?"_s,
    u"Bu yedek, klonun ne çalıştıracağını belirliyor. Yalnızca kaynağına güveniyorsanız tutun."_s,
    {u"Kaynak uygulama: Python (/usr/share/applications/python3.11.desktop)"_s, u"Program: /usr/bin/python3.11"_s,
     u"Başlatma argümanları: -c 'print(1)'"_s, u"Ortam değişkenleri: yok"_s},
    {},
    {u"Tut"_s, u"Vazgeç"_s}};

} // namespace

// The sheet shows every line as given (plain text, never markup), the warning when there is
// one, and answers with the position of the button chosen (Cancel: none); the prompts use it
// for the launch question.
TEST(LaunchConfirmSheet, ShowsWhatTheCloneRunsAndAnswersWithTheButtonChosen)
{
    for (const auto &[name, confirmation] : {std::pair(u"LaunchConfirmSheetEnglish"_s, english),
                                            std::pair(u"LaunchConfirmSheetTurkish"_s, turkish)}) {
        LaunchConfirmSheet sheet(confirmation, VantoProductPalette(VantoProductPalette::deepCobalt));
        sheet.show();
        settle();
        for (qsizetype i = 0; i < confirmation.lines.size(); ++i) {
            auto *line = child<QLabel>(&sheet, u"line%1"_s.arg(i));
            ASSERT_TRUE(line);
            EXPECT_EQ(line->text(), confirmation.lines.at(i));
            EXPECT_EQ(line->textFormat(), Qt::PlainText);
        }
        EXPECT_EQ(sheet.findChild<QWidget *>(u"warning"_s) != nullptr, !confirmation.warning.isEmpty());
        EXPECT_EQ(child<QAbstractButton>(&sheet, u"confirm"_s)->text(), confirmation.buttons.at(0));
        EXPECT_EQ(child<QAbstractButton>(&sheet, u"cancel"_s)->text(), confirmation.buttons.last());
        EXPECT_EQ(sheet.findChild<QAbstractButton *>(u"alternative1"_s) != nullptr, confirmation.buttons.size() == 3);
        const QString picture = saveRendered(&sheet, name);
        EXPECT_FALSE(picture.isEmpty());
        // The confirming button is the palette's accent, filled.
        const QImage image(picture);
        auto *confirm = child<VantoProminentButton>(&sheet, u"confirm"_s);
        const QPoint inside = confirm->mapTo(&sheet, QPoint(4, confirm->height() / 2)) + QPoint(16, 16);
        EXPECT_LT(qAbs(image.pixelColor(inside).hue() - confirm->tint().hue()), 12) << name.toStdString();
    }

    FileDialogPrompts prompts;
    for (const auto &[button, answer] :
         {std::pair(u"confirm"_s, 0), std::pair(u"alternative1"_s, 1), std::pair(u"cancel"_s, -1)}) {
        QTimer::singleShot(0, [button] {
            auto *sheet = qobject_cast<LaunchConfirmSheet *>(QApplication::activeModalWidget());
            ASSERT_TRUE(sheet);
            child<QAbstractButton>(sheet, button)->click();
        });
        EXPECT_EQ(prompts.confirmLaunch(english), answer) << button.toStdString();
    }
}

namespace {

// The review of an archive with 40 variables, the refused names last, as the engine writes it.
CloneArchiveService::LaunchSummary fortyVariables()
{
    CloneArchiveService::LaunchSummary summary;
    summary.application = u"Notes"_s;
    summary.source = u"/usr/share/applications/notes.desktop"_s;
    summary.program = u"/usr/bin/notes"_s;
    summary.arguments = u"--profile-directory=Work"_s;
    for (int i = 1; i <= 40; ++i)
        summary.environment.append({QUuid::createUuid(), u"SETTING_%1"_s.arg(i, 2, 10, QChar(u'0')),
                                    u"/opt/settings/value-%1"_s.arg(i)});
    summary.refusedVariables = {u"NODE_OPTIONS=--import"_s, u"X\nLD_PRELOAD"_s};
    summary.menuName = u"Notes"_s;
    summary.homeLinks = {u"Desktop"_s, u"Documents"_s, u"Downloads"_s};
    return summary;
}

Prompts::LaunchConfirmation reviewOf(const CloneArchiveService::LaunchSummary &summary, VantoLanguage language)
{
    const auto text = [language](const QString &en, const QString &tr) { return vantoText(en, tr, language); };
    Prompts::LaunchConfirmation confirmation{
        text(u"Keep \"Notes\" With the Backup's Launch Settings?"_s, u"\"Notes\" Yedeğin Başlatma Ayarlarıyla Tutulsun mu?"_s),
        text(u"This backup sets what the clone runs. Keep it only if you trust where it came from."_s,
             u"Bu yedek, klonun ne çalıştıracağını belirliyor. Yalnızca kaynağına güveniyorsanız tutun."_s),
        CloneArchiveService::launchSummaryLines(summary, language),
        {},
        {text(u"Keep"_s, u"Tut"_s), text(u"Drop Launch Settings"_s, u"Başlatma Ayarlarını Çıkar"_s), text(u"Cancel"_s, u"Vazgeç"_s)}};
    confirmation.defaultButton = 1;
    confirmation.language = language;
    return confirmation;
}

// A label's text alone, drawn on one dark ground.
QImage textOf(QWidget *label)
{
    QImage image(label->size(), QImage::Format_ARGB32);
    image.fill(QColor(20, 24, 40));
    label->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

// Pixels that differ clearly from the picture's top-left one: the ink of text on its ground.
QList<QList<bool>> inkOf(const QImage &image)
{
    QList<QList<bool>> ink(image.height(), QList<bool>(image.width(), false));
    const int ground = qGray(image.pixel(0, 0));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink[y][x] = std::abs(qGray(image.pixel(x, y)) - ground) > 60;
    return ink;
}

// The run's ink cut to its bounds.
QList<QList<bool>> croppedInk(const QImage &image)
{
    const QList<QList<bool>> ink = inkOf(image);
    int top = int(ink.size()), bottom = -1, left = image.width(), right = -1;
    for (int y = 0; y < ink.size(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (ink[y][x]) {
                top = std::min(top, y), bottom = std::max(bottom, y);
                left = std::min(left, x), right = std::max(right, x);
            }
    QList<QList<bool>> cropped;
    for (int y = top; y <= bottom; ++y)
        cropped.append(ink[y].mid(left, right - left + 1));
    return cropped;
}

// The least share of the run's ink pixels that differ from the line's, over every place the
// run could lie in the line: 0 where the line draws the run as it is drawn alone. A pixel
// counts as the same with ink a pixel beside it in the other: a run set at another fraction
// of a pixel shades its edges otherwise.
double bestMismatch(const QImage &line, const QImage &run)
{
    const QList<QList<bool>> ink = inkOf(line);
    const QList<QList<bool>> shape = croppedInk(run);
    if (shape.isEmpty() || ink.isEmpty())
        return 1;
    const int height = int(shape.size()), width = int(shape.first().size());
    int inked = 0;
    for (const QList<bool> &row : shape)
        inked += int(std::count(row.begin(), row.end(), true));
    double best = 1;
    for (int top = 0; top + height <= ink.size(); ++top)
        for (int left = 0; left + width <= line.width(); ++left) {
            const auto near = [](const QList<bool> &row, int x) {
                return row[x] || (x > 0 && row[x - 1]) || (x + 1 < row.size() && row[x + 1]);
            };
            int differing = 0;
            for (int y = 0; y < height && differing < best * inked; ++y)
                for (int x = 0; x < width; ++x) {
                    const bool inLine = ink[top + y][left + x];
                    if ((shape[y][x] && !near(ink[top + y], left + x)) || (inLine && !near(shape[y], x)))
                        ++differing;
                }
            best = std::min(best, double(differing) / inked);
        }
    return best;
}

} // namespace

// Forty variables on a 1366 × 768 screen: the sheet stays within the screen's free area, its
// review scrolls (at its end the refused names), its buttons stay in view, and Return drops the
// archive's launch settings rather than keeping them.
TEST(LaunchConfirmSheet, FitsTheScreenScrollsItsReviewAndReturnDrops)
{
    const QRect screen(0, 0, 1366, 768);
    const Prompts::LaunchConfirmation confirmation = reviewOf(fortyVariables(), VantoLanguage::en);
    LaunchConfirmSheet sheet(confirmation, VantoProductPalette(VantoProductPalette::deepCobalt));
    sheet.fitTo(screen);
    sheet.show();
    settle();
    EXPECT_LE(sheet.height() + 48, screen.height());
    for (const QString &name : {u"confirm"_s, u"alternative1"_s, u"cancel"_s}) {
        auto *button = child<QAbstractButton>(&sheet, name);
        ASSERT_TRUE(button);
        EXPECT_TRUE(sheet.rect().contains(QRect(button->mapTo(&sheet, QPoint()), button->size()))) << name.toStdString();
    }
    // The safe choice is the one that looks like the choice.
    EXPECT_TRUE(qobject_cast<VantoProminentButton *>(child(&sheet, u"alternative1"_s)));
    EXPECT_FALSE(qobject_cast<VantoProminentButton *>(child(&sheet, u"confirm"_s)));
    auto *review = child<QScrollArea>(&sheet, u"review"_s);
    ASSERT_TRUE(review);
    QScrollBar *scroll = review->verticalScrollBar();
    EXPECT_GT(scroll->maximum(), 0) << "the review scrolls";
    saveRendered(&sheet, u"LaunchConfirmSheetFortyVariables"_s);
    scroll->setValue(scroll->maximum());
    settle();
    const qsizetype last = confirmation.lines.size() - 1;
    ASSERT_TRUE(confirmation.lines.at(last - 5).startsWith(u"Left out, not a variable name: NODE_OPTIONS=--import"_s));
    for (const qsizetype index : {last - 5, last}) {
        auto *line = child<QLabel>(&sheet, u"line%1"_s.arg(index));
        const QRect shown(line->mapTo(review->viewport(), QPoint()), line->size());
        EXPECT_TRUE(review->viewport()->rect().contains(shown)) << line->text().toStdString();
    }
    saveRendered(&sheet, u"LaunchConfirmSheetFortyVariablesAtTheEnd"_s);

    QTest::keyClick(&sheet, Qt::Key_Return);
    EXPECT_EQ(sheet.answer(), 1) << "Return presses Drop Launch Settings";
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
}

// In Persian and Arabic every "NAME=value" reads as it will be set: the sheet draws it exactly
// as the same run drawn alone left to right, never mirrored around its "="; the buttons mirror.
TEST(LaunchConfirmSheet, RightToLeftSheetsKeepEachValueInItsOwnOrder)
{
    CloneArchiveService::LaunchSummary summary;
    summary.application = u"Notes"_s;
    summary.source = u"/usr/share/applications/notes.desktop"_s;
    summary.program = u"/usr/bin/notes"_s;
    summary.environment = {{QUuid::createUuid(), u"API_TOKEN"_s, u"sk-live-1234567890"_s},
                           {QUuid::createUuid(), u"LD_PRELOAD"_s, u"/tmp/evil.so"_s}};
    summary.menuName = u"Notes"_s;
    summary.profileFileCount = 169;
    summary.profileBytes = 2'800'000;
    for (const VantoLanguage language : {VantoLanguage::fa, VantoLanguage::ar}) {
        SCOPED_TRACE(language.rawValue().toStdString());
        const Prompts::LaunchConfirmation confirmation = reviewOf(summary, language);
        LaunchConfirmSheet sheet(confirmation, VantoProductPalette(VantoProductPalette::deepCobalt));
        sheet.show();
        settle();
        EXPECT_EQ(sheet.layoutDirection(), Qt::RightToLeft);
        // Cancel at the leading edge, which is the right one; the confirming button at the left.
        EXPECT_GT(child<QWidget>(&sheet, u"cancel"_s)->x(), child<QWidget>(&sheet, u"confirm"_s)->x());
        saveRendered(&sheet, u"LaunchConfirmSheet-"_s + language.rawValue());
        for (const qsizetype index : {3, 4}) {
            auto *line = child<QLabel>(&sheet, u"line%1"_s.arg(index));
            ASSERT_TRUE(line);
            ASSERT_TRUE(vantoHoldsRightToLeftLetters(line->text())) << "translated: " << line->text().toStdString();
            const EnvVarEntry &variable = summary.environment.at(index - 3);
            const QString run = variable.key + u'=' + variable.value;
            const auto drawn = [&](const QString &text) {
                QLabel alone;
                alone.setFont(line->font());
                alone.setPalette(line->palette());
                alone.setLayoutDirection(Qt::LeftToRight);
                alone.setText(text);
                alone.adjustSize();
                return textOf(&alone);
            };
            const QImage shown = textOf(line);
            const double asRun = bestMismatch(shown, drawn(run));
            EXPECT_LT(asRun, 0.05) << run.toStdString();
            // The check sees order: the run mirrored around its "=" is not what is drawn.
            EXPECT_GT(bestMismatch(shown, drawn(variable.value + u'=' + variable.key)), asRun + 0.2);
        }
    }
}

namespace {

// The studio's real sheet for the launch question, answered with Return once the test has
// looked at it and at what the import had made by then.
class SheetPrompts : public ScriptedPrompts {
public:
    int confirmLaunch(const LaunchConfirmation &confirmation) override
    {
        QTimer::singleShot(0, [this] {
            auto *sheet = qobject_cast<LaunchConfirmSheet *>(QApplication::activeModalWidget());
            if (!sheet)
                return;
            for (QLabel *line : sheet->findChildren<QLabel *>(QRegularExpression(u"^line\\d+$"_s)))
                shownLines.append(line->text());
            madeWhileAsked = whatIsMade ? whatIsMade() : QStringList();
            QTest::keyClick(sheet, Qt::Key_Return);
        });
        return FileDialogPrompts().confirmLaunch(confirmation);
    }

    std::function<QStringList()> whatIsMade;
    QStringList shownLines;
    QStringList madeWhileAsked;
};

class StudioImport : public StudioTest {};

} // namespace

// An archive that brings only a proxy, Open With, a menu name of another program and other
// home links, imported through the studio: the sheet names each before anything is made,
// Return drops them all, and the new clone holds a new clone's defaults, its menu entry its
// own name and no types, and the desktop's handler for https addresses is untouched.
TEST_F(StudioImport, TheSheetShowsEveryLaunchSettingAndReturnDropsThem)
{
    const QString program = home.filePath(u"opt/browser/browser"_s);
    FileTesting::writeFile(program, "#!/bin/sh\nexit 0\n");
    QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner);
    FileTesting::writeFile(home.dataHome() + u"/applications/browser.desktop"_s,
                           "[Desktop Entry]\nType=Application\nName=Browser\nExec=" + program.toUtf8() +
                               " %U\nMimeType=text/html;x-scheme-handler/https;\n");
    CloneArchiveService::CloneArchiveManifest manifest;
    manifest.exportedAt = QDateTime::currentDateTimeUtc();
    manifest.clone.kind = CloneKind::appInstance;
    manifest.clone.name = u"Browser Work"_s;
    manifest.clone.sourceAppPath = u"browser.desktop"_s;
    manifest.clone.infoPlistOverrides = {{QUuid::createUuid(), u"CFBundleDisplayName"_s, u"Firefox ESR"_s}};
    manifest.clone.proxy = CloneProxyConfig(true, CloneProxyScheme::http, u"127.0.0.1"_s, 18080, u"localhost"_s);
    manifest.clone.enableOpenWithAndURLForwarding = true;
    manifest.clone.symlinkShare.shareSSH = true;
    const QString archive = home.filePath(u"browser.zip"_s);
    ASSERT_TRUE(ArchiveTesting::writeRawZip(archive, {{"top/clone-manifest.json", manifest.encoded()}}));
    const auto handlers = [] {
        QProcess gio;
        gio.start(u"/usr/bin/gio"_s, {u"mime"_s, u"x-scheme-handler/https"_s});
        gio.waitForFinished(30000);
        return gio.readAllStandardOutput();
    };
    const QByteArray handlersBefore = handlers();

    auto sheetPrompts = std::make_shared<SheetPrompts>();
    sheetPrompts->answers = {archive};
    prompts = sheetPrompts;
    CloneStudioViewModel &studio = makeModel();
    sheetPrompts->whatIsMade = [&] { return entriesOf(studio.settings().defaultOutputDirectoryPath); };
    studio.importCloneBackup();
    ASSERT_TRUE(eventuallyWithEvents([&] { return studio.activeActionReport() && !studio.activeActionReport()->isRunning; }));

    EXPECT_TRUE(sheetPrompts->madeWhileAsked.isEmpty()) << sheetPrompts->madeWhileAsked.join(u", "_s).toStdString();
    for (const QString &said : {u"Name in the menu: Firefox ESR"_s, u"Info.plist override: CFBundleDisplayName=Firefox ESR"_s,
                                u"Proxy: http://127.0.0.1:18080, not for localhost"_s,
                                u"Open With: on, registers text/html, x-scheme-handler/https"_s,
                                u"Linked from the real home: Desktop, Documents, Downloads, .ssh"_s})
        EXPECT_TRUE(sheetPrompts->shownLines.contains(said)) << said.toStdString() << " in\n"
                                                           << sheetPrompts->shownLines.join(u'\n').toStdString();
    ASSERT_EQ(studio.clones().size(), 1) << studio.activeActionReport()->summary.toStdString();
    const CloneInstance clone = studio.clones().first();
    const CloneLaunchOptions defaults;
    EXPECT_EQ(clone.infoPlistOverrides, defaults.infoPlistOverrides);
    EXPECT_EQ(clone.proxy, defaults.proxy);
    EXPECT_FALSE(clone.enableOpenWithAndURLForwarding);
    EXPECT_EQ(clone.symlinkShare, defaults.symlinkShare);
    const QByteArray menuEntry = bytesOf(Platform::ApplicationRegistry::entryPath(clone.shortcutBundlePath));
    EXPECT_TRUE(menuEntry.contains("\nName=Browser Work\n")) << menuEntry.toStdString();
    EXPECT_FALSE(menuEntry.contains("MimeType=")) << menuEntry.toStdString();
    EXPECT_EQ(handlers(), handlersBefore);
}
