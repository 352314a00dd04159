/*
 * Checks how a command's arguments select one clone, calling the lookup directly in this process.
 * Two clones are saved in a temporary home, and lookUp() turns either outcome into a string, so
 * one table can hold successes and failures alike.
 */
#include "ParvelCLI/ParvelCLI.h"
#include "ParvelCore/Model/ParvelPaths.h"
#include "Support/TempHome.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString kUsage = u"Usage: parvel-cli launch <id-or-name> [--json]"_s;

// The message the lookup fails with, or the name of the clone it found.
QString lookUp(const QStringList &args)
{
    // Opened afresh on each call, so the temporary home must exist and the clones be saved
    // beforehand.
    const ParvelStore store = ParvelCLI::openStore();
    try {
        // The prefix keeps a found name distinct from a failure message.
        return u"found "_s + ParvelCLI::requireClone(args, kUsage, store).name;
    } catch (const ParvelCLI::CommandFailure &failure) {
        EXPECT_EQ(failure.status, 1);
        return failure.message;
    }
}

} // namespace

TEST(CloneLookup, NamesOneCloneOrFailsWithTheRightMessage)
{
    TempHome home;
    CloneInstance work;
    work.name = u"Work Mail"_s;
    CloneInstance personal;
    personal.name = u"Personal"_s;
    ParvelStore(ParvelPaths::appSupportRoot()).saveClones({work, personal});

    // Matches may be partial and ignore case: "MAIL" finds "Work Mail", and the first eight digits
    // of an id are enough.
    const struct {
        QStringList args;
        QString result;
    } cases[] = {
        {{}, kUsage},
        {{u"--json"_s, u"--force"_s}, kUsage},
        {{u"--name"_s, u"Personal"_s}, kUsage}, // an option's value is no main argument
        {{QString()}, kUsage},                   // blank names no clone, though it would match the first
        {{u" \t"_s}, kUsage},
        {{u"nobody"_s}, u"No clone matched 'nobody'."_s},
        {{u" nobody "_s}, u"No clone matched ' nobody '."_s},
        {{u"personal"_s, u"--json"_s}, u"found Personal"_s},
        {{u"--json"_s, u"MAIL"_s}, u"found Work Mail"_s},
        {{Json::formatUuid(personal.id).toLower()}, u"found Personal"_s},
        {{personal.id.toString(QUuid::WithoutBraces).left(8)}, u"found Personal"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(lookUp(c.args), c.result) << c.args.join(u'|').toStdString();
}
