#include "Support/LanguageEnvironment.h"

#include "VantoKit/Foundation/Localization/VantoText.h"
#include "VantoKit/Foundation/Localization/VantoTextDirection.h"

#include "VantoKit/Foundation/Localization/VantoLocalizationStore.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace {

// Where the character at `index` is drawn when the sentence is laid out as a right-to-left line.
qreal drawnAt(const QString &sentence, qsizetype index)
{
    QTextLayout layout(sentence, QFont());
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(4000);
    layout.endLayout();
    return line.cursorToX(int(index));
}

QString stripped(QString text)
{
    for (char16_t mark : {u'\u2066', u'\u2068', u'\u2069', u'\u200E', u'\u200F'})
        text.remove(QChar(mark));
    return text;
}

// A text and what a function makes of it; [ ] marks a left-to-right run in either.
struct Case {
    const char *text;
    const char *expected;
};

QString marked(const char *text)
{
    return QString::fromUtf8(text).replace(QLatin1Char('['), QChar(0x2066)).replace(QLatin1Char(']'), QChar(0x2069));
}

} // namespace

// A cut inside a Latin run closes the run before "…", so the "…" ends the right-to-left line.
TEST(TextDirection, AnEllipsisStandsOutsideTheRunsItCut)
{
    const Case cases[] = {
        {"ملف تعريف [Chromium (--user-d…", "ملف تعريف [Chromium (--user-d]…"},
        {"ملف تعريف [Chromium (--user-d…]", "ملف تعريف [Chromium (--user-d]…"},
        {"ملف [a [b…", "ملف [a [b]]…"},
        {"ملف [Chromium] تعريف…", "ملف [Chromium] تعريف…"},
        {"ملف [Chromium", "ملف [Chromium"},
        {"Chromium Prof…", "Chromium Prof…"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(vantoEllipsisOutsideIsolates(marked(c.text)), marked(c.expected)) << c.text;
}

TEST(TextDirection, LatinRunsOfRightToLeftSentences)
{
    const Case cases[] = {
        {"يمرّر --user-data-dir معزولًا", "يمرّر [\u200E--user-data-dir] معزولًا"},
        {"ملف تعريف Chromium (--user-data-dir)", "ملف تعريف [Chromium (--user-data-dir)]"},
        {"انقل إلى ~/Clones/Work.", "انقل إلى [\u200E~/Clones/Work]."},
        {"مثل Discord وSlack، Claude", "مثل [Discord] و[Slack]، [Claude]"},
        {"(Parvel) نشط", "[\u200E(Parvel)] نشط"},
        // A point or hyphen that opens the run stays before it (".app", never "app."): a
        // left-to-right mark leads such a run.
        {"مجلد اختصارات .app المُنشأة:", "مجلد اختصارات [\u200E.app] المُنشأة:"},
        {"תיקיית קיצורי ה־.app שנוצרו:", "תיקיית קיצורי ה־[\u200E.app] שנוצרו:"},
        {"شغّل Notes 2: الآن", "شغّل [Notes 2]: الآن"},
        // A value already isolated stays as it is; so does a sentence with no Latin letter.
        {"أُعيد بناء \u2068Notes.app\u2069 الآن", "أُعيد بناء \u2068Notes.app\u2069 الآن"},
        {"תהליך 42 פועל", "תהליך 42 פועל"},
        {"سطر Linux\nسطر Qt", "سطر [Linux]\nسطر [Qt]"},
        {"\u200Eاضغط \u200EF5", "\u200Eاضغط \u200E[F5]"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(vantoIsolateLatinRuns(QString::fromUtf8(c.text)), marked(c.expected)) << c.text;
}

TEST(TextDirection, FlagsReadLeftToRightInARightToLeftLine)
{
    // Drawn as a right-to-left line, the hyphens of a flag stay before its word and the "=" after it.
    const QString shown = vantoIsolateLatinRuns(QString::fromUtf8("يمرّر --user-data-dir=/tmp/a معزولًا"));
    // Positions inside each part, clear of the run's edges (where a cursor has two places).
    const qsizetype dash = shown.indexOf(QLatin1String("--")) + 1;
    const qsizetype word = shown.indexOf(QLatin1String("user")) + 1;
    const qsizetype path = shown.indexOf(QLatin1String("/tmp")) + 1;
    EXPECT_LT(drawnAt(shown, dash), drawnAt(shown, word));
    EXPECT_LT(drawnAt(shown, word), drawnAt(shown, path));
    // Without the isolate the same line draws "user-data-dir--".
    const QString plain = stripped(shown);
    EXPECT_GT(drawnAt(plain, plain.indexOf(QLatin1String("--")) + 1), drawnAt(plain, plain.indexOf(QLatin1String("user")) + 1));

    // A run opening with a point: ".app", the point drawn before the word.
    for (const char *sentence : {"مجلد اختصارات .app المُنشأة:", "תיקיית קיצורי ה־.app שנוצרו:"}) {
        const QString caption = vantoIsolateLatinRuns(QString::fromUtf8(sentence));
        const qsizetype point = caption.indexOf(QLatin1Char('.'));
        EXPECT_LT(drawnAt(caption, point), drawnAt(caption, point + 3)) << sentence;
    }
}

TEST(TextDirection, TranslatedTextsIsolateTheirLatinRuns)
{
    LanguageEnvironment environment;
    const QString folder = environment.home().filePath(QStringLiteral("Packs"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile pack(folder + QStringLiteral("/ar.json"));
    ASSERT_TRUE(pack.open(QIODevice::WriteOnly));
    pack.write("{\"Passes an isolated --user-data-dir\": \"يمرّر --user-data-dir معزولًا\"}");
    pack.close();
    VantoLocalizationStore::shared().registerSearchDirectory(folder);
    const QString shown = vantoText(QStringLiteral("Passes an isolated --user-data-dir"), QString(), VantoLanguage::ar);
    EXPECT_EQ(shown, QChar(0x200F) + QString::fromUtf8("يمرّر ") + vantoLeftToRight(QChar(0x200E) + QStringLiteral("--user-data-dir")) +
                         QString::fromUtf8(" معزولًا"));
    // English and Turkish are shown as written.
    EXPECT_EQ(vantoText(QStringLiteral("Use --user-data-dir"), QStringLiteral("--user-data-dir kullan"), VantoLanguage::tr),
              QStringLiteral("--user-data-dir kullan"));
}
