/*
 * Checks that a title turned into action text shows its ampersands and gives no keyboard mnemonic.
 */
#include "VantoKit/FoundationUI/Text/VantoActionText.h"

#include <QKeySequence>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(VantoActionText, TitlesShowAsWrittenWithoutMnemonics)
{
    // A title that is itself "&&" and one that ends in a lone "&" are the edge cases; both must
    // come back unchanged.
    for (const QString &title : {u"Send Feedback & Ideas…"_s, u"Özellik & İyileştirme"_s, u"&&"_s, u"A&"_s, u"Plain"_s}) {
        const QString text = vantoActionText(title);
        EXPECT_TRUE(QKeySequence::mnemonic(text).isEmpty()) << qPrintable(title);
        EXPECT_EQ(vantoShownText(text), title);
    }
    EXPECT_EQ(vantoActionText(u"Send Feedback & Ideas…"_s), u"Send Feedback && Ideas…"_s);
    // Unescaped, Qt would have taken "& I" as Alt+I.
    EXPECT_FALSE(QKeySequence::mnemonic(u"Send Feedback & Ideas…"_s).isEmpty());
}
