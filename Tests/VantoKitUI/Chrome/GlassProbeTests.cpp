/*
 * Runs the separate kit-probe program and judges it by its exit code, its standard output and the
 * picture it writes. The first test walks a table of arguments and expected texts, takes the size
 * and open lines out of the output, and compares what is left in order. The second test looks only
 * at the address the feedback button opens. Pictures go to paths built from the case's name, so
 * two cases with one name would write to the same path.
 */
#include "Support/Programs.h"
#include "Support/Screenshots.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// kit-probe shows each piece offscreen: the direction, the texts in widget order, and a PNG.
TEST(KitProbeGlassViews, ShowsEachPieceWithItsTexts)
{
    // Each row holds the end of the PNG's name, the arguments that follow "show", and the output
    // expected once the size and open lines are gone. The names matter beyond the file:
    // "glass-card" and the prefix "feedback-button" also switch on the extra checks at the end of
    // the loop.
    const struct {
        const char *picture;
        QStringList arguments;
        QStringList lines;
    } cases[] = {
        {"ground", {u"ground"_s, u"--palette"_s, u"deepViolet"_s, u"--size"_s, u"300x200"_s}, {u"direction: ltr"_s}},
        {"glass-card",
         {u"glass-card"_s, u"--padding"_s, u"16"_s, u"--radius"_s, u"14"_s, u"--content"_s, u"100x40"_s},
         {u"direction: ltr"_s}},
        {"primary-button-pressed",
         {u"primary-button"_s, u"--pressed"_s},
         {u"direction: ltr"_s, u"Create Clone"_s}},
        {"glass-button-active-pressed",
         {u"glass-button"_s, u"--active"_s, u"--pressed"_s, u"--title"_s, u"Save & Close"_s},
         {u"direction: ltr"_s, u"Save & Close"_s}},
        // Outside text stays text.
        {"toast-error",
         {u"toast"_s, u"--message"_s, u"Could not stop <b>Chrome</b>"_s, u"--error"_s},
         {u"direction: ltr"_s, u"Could not stop <b>Chrome</b>"_s}},
        {"version-badge",
         {u"version-badge"_s, u"--version"_s, u"1.2.0"_s, u"--build"_s, u"120"_s, u"--lang"_s, u"en"_s},
         {u"direction: ltr"_s, u"tooltip: Version v1.2.0 (120) — Click to view Release History & Logs"_s, u"v1.2.0"_s,
          u"tooltip: Listening to you — Report a bug or share an idea"_s}},
        {"version-badge-build",
         {u"version-badge"_s, u"--version"_s, u"1.2.0"_s, u"--build"_s, u"120"_s, u"--lang"_s, u"tr"_s,
          u"--show-build"_s, u"--no-feedback"_s},
         {u"direction: ltr"_s,
          u"tooltip: Sürüm v1.2.0 (120) — Sürüm Geçmişi ve Logları görmek için tıklayın"_s, u"v1.2.0 (120)"_s}},
        // "--style" is the probe's own option, never Qt's.
        {"feedback-button-compact",
         {u"feedback-button"_s, u"--style"_s, u"compact"_s, u"--app"_s, u"Parvel"_s, u"--version"_s, u"1.2.0"_s,
          u"--lang"_s, u"tr"_s, u"--base"_s, u"http://127.0.0.1:9/site"_s, u"--click"_s},
         {u"direction: ltr"_s, u"tooltip: Sizi dinliyoruz — Hata bildir veya fikir paylaş"_s}},
        {"feedback-button-labeled",
         {u"feedback-button"_s, u"--style"_s, u"labeled"_s, u"--app"_s, u"Parvel"_s, u"--version"_s, u"1.2.0"_s,
          u"--lang"_s, u"en"_s, u"--base"_s, u"http://127.0.0.1:9"_s, u"--click"_s},
         {u"direction: ltr"_s, u"Send Feedback & Ideas"_s, u"tooltip: Listening to you — Report a bug or share an idea"_s}},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.picture);
        const QString png = Screenshots::path(u"VantoKitUI"_s, u"kit-probe-"_s + QString::fromLatin1(entry.picture));
        const VantoProcessResult result =
            TestPrograms::run(u"kit-probe"_s, QStringList{u"show"_s} + entry.arguments + QStringList{u"--png"_s, png});
        // An assertion leaves the whole test, so one failed run also ends the rows after it; the
        // expectations below let the loop go on.
        ASSERT_EQ(result.exitCode, 0) << result.stderrString().toStdString();
        // A QApplication that took the option for itself would warn about an unknown style such as
        // "compact" on standard error.
        EXPECT_FALSE(result.stderrString().contains(u"style"_s)) << result.stderrString().toStdString();
        // The pieces on the ground print their own size after the texts; the button opens a page.
        QStringList lines = result.stdoutString().split(u'\n', Qt::SkipEmptyParts);
        // filter() matches anywhere in a line, so an expected text that contained "size: " or
        // "open: " would be taken out as well.
        const QStringList sizes = lines.filter(u"size: "_s);
        const QStringList opened = lines.filter(u"open: "_s);
        for (const QString &line : sizes + opened)
            lines.removeOne(line);
        EXPECT_EQ(lines, entry.lines);
        // The content is 100x40 and the padding 16 on each side: 100 + 32 = 132 and 40 + 32 = 72.
        // The radius adds nothing to the size.
        if (QString::fromLatin1(entry.picture) == u"glass-card"_s) {
            EXPECT_EQ(sizes, QStringList{u"size: 132x72"_s});
        }
        // An image that is missing or cannot be decoded loads as a null QImage.
        EXPECT_FALSE(QImage(png).isNull());
        if (QString::fromLatin1(entry.picture).startsWith(u"feedback-button"_s)) {
            // Exactly one page per click; the assertion also keeps first() from being called on an
            // empty list.
            ASSERT_EQ(opened.size(), 1);
            EXPECT_TRUE(opened.first().contains(u"type=feature"_s));
        }
    }
}

TEST(KitProbeGlassViews, TheFeedbackButtonOpensUnderTheBaseAddress)
{
    const VantoProcessResult compact = TestPrograms::run(
        u"kit-probe"_s, {u"show"_s, u"feedback-button"_s, u"--style"_s, u"compact"_s, u"--app"_s, u"Parvel"_s,
                         u"--version"_s, u"1.2.0"_s, u"--lang"_s, u"tr"_s, u"--base"_s, u"http://127.0.0.1:9/site"_s,
                         u"--click"_s, u"--png"_s, Screenshots::path(u"VantoKitUI"_s, u"kit-probe-feedback-click"_s)});
    ASSERT_EQ(compact.exitCode, 0) << compact.stderrString().toStdString();
    // The leading newline asks for "open: " at the start of a line after the first. The base's own
    // path, /site, has to stay in front of the language and page.
    EXPECT_TRUE(compact.stdoutString().contains(u"\nopen: http://127.0.0.1:9/site/tr/geri-bildirim?type=feature&"_s))
        << compact.stdoutString().toStdString();
}
