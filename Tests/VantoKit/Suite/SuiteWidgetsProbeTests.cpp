/*
 * Runs the kit-probe program once per view and compares the lines it prints, such as text
 * direction, labels, colour and symbol, with the texts expected for the given arguments. Each run
 * also writes a picture of the view into a temporary home.
 */
#include "../KitProbe.h"
#include "Support/LanguageEnvironment.h"
#include "Support/Programs.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The suite widgets print their texts from the command line, as a user would read them.
TEST(SuiteWidgetsProbe, ShowPrintsWhatEachViewSays)
{
    LanguageEnvironment environment("en");
    const QString png = environment.home().filePath(u"view.png"_s);
    // Every call hands over the same picture path, so a later run writes to the file of the
    // earlier one.
    const auto show = [&](const QStringList &arguments) {
        return KitProbe::run(TestPrograms::path(u"kit-probe"_s), QStringList{u"show"_s} + arguments + QStringList{u"--png"_s, png})
            .split(u'\n');
    };

    // Sizes are in decimal units: 2000000000 bytes read as 2.00 GB.
    EXPECT_EQ(show({u"vm-pill"_s, u"--ramdisk"_s, u"2000000000"_s, u"--pressure"_s, u"warning"_s}),
              (QStringList{u"direction: ltr"_s, u"VM: RAMDisk 2.00 GB"_s,
                           u"tooltip: Virtual Memory active — click to open Kilnor"_s, u"colour: #a98bff"_s,
                           u"symbol: externaldrive.badge.timemachine"_s}));
    // The picture is loaded back, so a missing or unreadable file fails here.
    EXPECT_FALSE(QImage(png).isNull());

    const QStringList banner = show({u"offload-banner"_s, u"--step"_s, u"2"_s, u"--fraction"_s, u"0.42"_s, u"--allocated"_s,
                                     u"1500000000"_s, u"--target"_s, u"4000000000"_s, u"--phase"_s, u"Freezing"_s,
                                     u"--language"_s, u"tr"_s});
    // Skips the line with the direction and takes the next four. The phase stays as it was passed
    // in, while the step label follows the language, and 0.42 is shown as 42%.
    EXPECT_EQ(banner.mid(1, 4), (QStringList{u"ADIM 2/4"_s, u"Freezing"_s, u"1.50 GB / 4.00 GB"_s, u"42%"_s}));
    EXPECT_EQ(banner.last(), u"4. İade & Sonuç"_s);

    const QStringList card = show({u"vm-card"_s, u"--frozen"_s, u"2"_s});
    EXPECT_TRUE(card.contains(u"2 frozen"_s));
    // Nothing was passed for this figure, and it is printed as zero instead of being left out.
    EXPECT_TRUE(card.contains(u"0 B (Standby)"_s));

    // No sibling is installed in this home: the strip has nothing to show.
    EXPECT_EQ(show({u"suite-strip"_s, u"--host"_s, u"Kilnor"_s}), (QStringList{u"direction: ltr"_s, u"size: 0x0"_s}));
}
