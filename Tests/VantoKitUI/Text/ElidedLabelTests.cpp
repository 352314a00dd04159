/*
 * Checks that a label which shortens its text to fit a width and a line count never answers from
 * stale results. The method is comparison: a long-lived label is changed and then held against a
 * fresh one given the same settings, so no expected text or height is written down.
 */
#include "VantoKit/FoundationUI/Text/VantoElidedLabel.h"

#include <QFont>


#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString sentence = u"Stopped the clone and every program it started, then wrote its report to the log"_s;

// The starting point of each case; an edit changes one field of it.
struct Settings {
    QString text = sentence;
    int lines = 2;
    qreal pointSize = 11;
    Qt::TextElideMode mode = Qt::ElideRight;
};

// Sets everything, changed or not, so the long-lived label also has to cope with unchanged values.
// The font starts from the label's own, which keeps the family and changes the size alone.
void apply(VantoElidedLabel &label, const Settings &settings)
{
    QFont font = label.font();
    font.setPointSizeF(settings.pointSize);
    label.setFont(font);
    label.setMaximumLineCount(settings.lines);
    label.setElideMode(settings.mode);
    label.setText(settings.text);
}

} // namespace

// The label keeps what it shows at the last few widths asked; at each of them, and after any
// change, it answers as a label made with the same settings does.
TEST(ElidedLabel, AfterAChangeItAnswersAsANewLabelWould)
{
    const struct {
        const char *change;
        std::function<void(Settings &)> edit;
    } cases[] = {
        {"a longer text", [](Settings &s) { s.text += u", and once more in the log of the session"_s; }},
        {"a shorter text", [](Settings &s) { s.text = u"Stopped"_s; }},
        {"a bigger font", [](Settings &s) { s.pointSize = 16; }},
        {"one line at most", [](Settings &s) { s.lines = 1; }},
        {"three lines at most", [](Settings &s) { s.lines = 3; }},
        {"cut in the middle", [](Settings &s) { s.mode = Qt::ElideMiddle; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.change);
        // Settings and label are new in each case, so edits do not add up.
        Settings settings;
        VantoElidedLabel label;
        label.resize(150, 60);
        apply(label, settings);
        // More widths than it keeps, asked twice over in turn.
        const int widths[] = {150, 90, 240, 60, 400, 150, 60, 90, 400, 240};
        // Each width gets a fresh label, whose answer cannot come from an earlier width. ASSERT
        // ends the test here, because a mismatch before the edit would make the comparison after
        // it meaningless.
        for (const int width : widths) {
            VantoElidedLabel fresh;
            fresh.resize(150, 60);
            apply(fresh, settings);
            ASSERT_EQ(label.heightForWidth(width), fresh.heightForWidth(width)) << width;
            ASSERT_EQ(label.shownText(), fresh.shownText()) << width;
        }

        c.edit(settings);
        apply(label, settings);
        // The same widths as before the edit, so any result the label still held from then would
        // show up as a difference.
        for (const int width : widths) {
            VantoElidedLabel fresh;
            fresh.resize(150, 60);
            apply(fresh, settings);
            EXPECT_EQ(label.heightForWidth(width), fresh.heightForWidth(width)) << width;
            EXPECT_EQ(label.shownText(), fresh.shownText());
            EXPECT_EQ(label.toolTip(), fresh.toolTip());
        }
    }
}

// A font that comes from the parent reaches the label as a change too.
TEST(ElidedLabel, AFontFromItsParentFitsTheTextAgain)
{
    QWidget parent;
    // Has no font of its own, so the parent's font reaches it by inheritance.
    auto *label = new VantoElidedLabel(&parent);
    label->setMaximumLineCount(2);
    label->setText(sentence);
    label->resize(150, 60);
    // Taken before the parent's font changes, to prove below that the text was really fitted anew.
    const QString small = label->shownText();
    const int smallHeight = label->heightForWidth(150);

    QFont big = parent.font();
    big.setPointSizeF(18);
    parent.setFont(big);
    VantoElidedLabel fresh;
    fresh.setFont(big);
    fresh.setMaximumLineCount(2);
    fresh.setText(sentence);
    fresh.resize(150, 60);
    EXPECT_NE(label->shownText(), small);
    EXPECT_EQ(label->shownText(), fresh.shownText());
    EXPECT_GT(label->heightForWidth(150), smallHeight);
}
