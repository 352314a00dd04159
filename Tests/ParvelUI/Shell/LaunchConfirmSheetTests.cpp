#include "Parvel/Shell/FileDialogPrompts.h"
#include "Parvel/Shell/LaunchConfirmSheet.h"
#include "ParvelUI/ViewTesting.h"
#include "VantoKit/Chrome/VantoProminentButton.h"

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
