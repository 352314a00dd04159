/*
 * Runs the kit-probe program to show the feedback sheet, attach files or paste a picture, and
 * print what the sheet holds. The tests read that output line by line: the writing direction
 * first, then the sheet's texts, with the attached screenshots as lines of their own. Some checks
 * rely on line positions, so a new text near the top of the sheet shifts them.
 */
#include "../KitProbe.h"
#include "Support/ImageBytes.h"
#include "Support/LanguageEnvironment.h"
#include "Support/Programs.h"
#include "VantoKit/Foundation/Localization/VantoText.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(VantoFeedbackSheetProbe, ShowsTheSheetAfterChoosingAndPasting)
{
    LanguageEnvironment environment("en");
    const TempHome &home = environment.home();
    // Writes into the test's own home folder and gives back the full path, ready to be passed to
    // the probe.
    const auto file = [&](const QString &name, const QByteArray &data) {
        QFile out(home.filePath(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(data);
        return out.fileName();
    };
    // Only pictures attach; the type follows the name.
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QByteArray picture = encodedImage(image);
    const QString png = file(u"diagram.png"_s, picture);
    // The same bytes as diagram.png under another name. The sheet must report image/gif, so the
    // type comes from the ending, in capitals or not, and not from the content.
    const QString gif = file(u"anim.GIF"_s, picture);
    const QString png2 = home.filePath(u"shots.png"_s);
    QImage(4, 4, QImage::Format_RGB32).save(png2);
    const auto show = [&](const QStringList &options) {
        return KitProbe::run(TestPrograms::path(u"kit-probe"_s),
                             QStringList{u"show"_s, u"feedback-sheet"_s, u"--png"_s, home.filePath(u"sheet.png"_s)} + options)
            .split(u'\n');
    };

    QStringList lines = show({u"--lang"_s, u"tr"_s, u"--app"_s, u"My App"_s, u"--choose"_s, png + u',' + gif, u"--paste-none"_s});
    EXPECT_EQ(lines.value(0), u"direction: ltr"_s);
    EXPECT_TRUE(lines.contains(u"Özellik & İyileştirme"_s));
    EXPECT_TRUE(lines.contains(u"Panoda görsel bulunamadı. Önce ekran görüntüsü alıp ardından Panodan Yapıştır'a tıklayın."_s));
    EXPECT_TRUE(lines.contains(u"My App v1.0.0"_s));
    EXPECT_EQ(lines.value(3), u"Konu türü"_s);    // no close button before it
    // The attachments come last, in the order they were chosen, and their byte counts equal the
    // files' sizes.
    EXPECT_EQ(lines.mid(lines.size() - 2),
              (QStringList{u"screenshot: diagram.png image/png %1"_s.arg(picture.size()),
                           u"screenshot: anim.GIF image/gif %1"_s.arg(picture.size())}));
    EXPECT_FALSE(QImage(home.filePath(u"sheet.png"_s)).isNull());

    // Five attached: the paste is refused with the too-many error.
    lines = show({u"--lang"_s, u"he"_s, u"--with-close"_s, u"--choose"_s, QStringList(5, png).join(u','), u"--paste"_s, png2});
    EXPECT_EQ(lines.value(0), u"direction: rtl"_s);
    // Hebrew from its shipped pack; the close button is a symbol, no text.
    const auto hebrew = [](const QString &en) { return vantoText(en, QString(), VantoLanguage::he); };
    EXPECT_EQ(lines.value(3), hebrew(u"What is this about?"_s));
    // Errors are told in the interface language, English here.
    EXPECT_TRUE(lines.contains(u"You can attach up to 5 screenshots."_s));
    // The refused paste leaves the five attachments as they were.
    EXPECT_EQ(lines.filter(u"screenshot: "_s).size(), 5);

    lines = show({u"--paste"_s, png2});
    EXPECT_TRUE(lines.contains(u"Screenshot pasted from clipboard."_s));
    // Must stop the test on failure, because first() below needs a line to read.
    ASSERT_EQ(lines.filter(u"screenshot: clipboard-"_s).size(), 1);
    EXPECT_TRUE(lines.filter(u"screenshot: clipboard-"_s).first().contains(u" image/png "_s));
}
