/*
 * Tests how the account manager keeps its tokens in a JSON file, with a second copy, the mirror,
 * beside the default location. The fixture points everything at a temporary home; the tests then
 * lay out files with chosen content, owner and permissions, and look at what a save, a read or a
 * clear leaves behind. A token is stored under a key that contains the gateway address, so
 * changing the address variable changes which token a manager sees. Later tests share the file
 * with another process and check the gateway address, the application header and the portal pages.
 */
#include "../KitProbe.h"
#include "Platform/System/UserDefaults.h"
#include "Support/FileTesting.h"
#include "Support/LanguageEnvironment.h"
#include "Support/Programs.h"
#include "Support/QtPrinters.h"
#include "Support/Unprivileged.h"
#include "VantoKit/Credits/VantoCreditsAccountManager.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using Manager = VantoCreditsAccountManager;

namespace {

// A file as the manager itself would leave it: private to the user.
void writePrivate(const QString &path, const QByteArray &content)
{
    // The permissions are narrowed after writing. The manager takes no token from a file that
    // others can read, so a test without this step would see no token for the wrong reason.
    FileTesting::writeFile(path, content);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

// Reads the keys from the text itself, because a parsed QJsonObject sorts them and would hide the
// order in the file. It finds the first key of each line, so the file must have one key to a line.
QStringList keysInOrder(const QByteArray &content)
{
    QStringList keys;
    static const QRegularExpression key(uR"re(^\s*"([^"]*)"\s*:)re"_s, QRegularExpression::MultilineOption);
    for (auto it = key.globalMatch(QString::fromUtf8(content)); it.hasNext();)
        keys.append(it.next().captured(1));
    return keys;
}

// The copy set aside can be a file, a folder or a link. The System and Hidden filters keep entries
// such as broken links from being left out.
QStringList corruptCopies(const QString &folder)
{
    return QDir(folder).entryList({u"account.json.corrupt-*"_s}, QDir::AllEntries | QDir::System | QDir::Hidden);
}

struct AccountTokenFile : ::testing::Test {
    // Declared first because the paths below are built from its home while the members are
    // initialised in order.
    LanguageEnvironment environment{"en"};
    QString support = environment.home().dataHome();
    QString primary = support + u"/Tavenmoor/account.json"_s;
    QString mirror = support + u"/com.glenvar.glenvar/account.json"_s;

    void SetUp() override
    {
        // With neither folder variable set, the default primary and mirror files apply until a
        // test names a folder.
        environment.set("TAVENMOOR_ACCOUNT_DIR", std::nullopt);
        environment.set("GLENVAR_ACCOUNT_DIR", std::nullopt);
        environment.set("TAVENMOOR_API_URL", "http://a");
    }
};

} // namespace

TEST_F(AccountTokenFile, ASaveKeepsEveryOtherKeySortedInPrivateFiles)
{
    FileTesting::writeFile(primary, R"({"other":"y","account-token http://a":"x"})");
    // Qt keeps a digit each for owner, user, group and others, so 0x7755 is mode 0755. The folder
    // starts too open, and the save must narrow it to 0700.
    QFile::setPermissions(QFileInfo(primary).absolutePath(), QFileDevice::Permissions(0x7755));
    // The blanks and the final slash are dropped before the address becomes part of the key.
    environment.set("TAVENMOOR_API_URL", " http://b/ ");
    Manager manager;
    ASSERT_TRUE(manager.saveToken(u"  tok\n"_s));

    const QByteArray saved = FileTesting::readFile(primary);
    EXPECT_EQ(keysInOrder(saved), (QStringList{u"account-token http://a"_s, u"account-token http://b"_s, u"other"_s}));
    EXPECT_EQ(Json::parse(saved).toObject().value(u"account-token http://b"_s).toString(), u"tok"_s);
    EXPECT_EQ(FileTesting::modeOf(primary), mode_t(0600));
    EXPECT_EQ(FileTesting::modeOf(QFileInfo(primary).absolutePath()), mode_t(0700));
    // The mirror starts from its own content, in a folder the manager made.
    EXPECT_EQ(Json::parse(FileTesting::readFile(mirror)).toObject(), QJsonObject({{u"account-token http://b"_s, u"tok"_s}}));
    EXPECT_EQ(FileTesting::modeOf(mirror), mode_t(0600));
    EXPECT_EQ(FileTesting::modeOf(QFileInfo(mirror).absolutePath()), mode_t(0700));
    EXPECT_EQ(manager.savedToken(), u"tok"_s);
    // Hidden files are listed too, so a temporary file left from the save would show.
    EXPECT_TRUE(QDir(QFileInfo(primary).absolutePath()).entryList({u"*.tmp"_s}, QDir::Hidden | QDir::Files).isEmpty());

    // Each gateway address has its own key; a blank token stores nothing.
    environment.set("TAVENMOOR_API_URL", "http://a");
    EXPECT_EQ(manager.savedToken(), u"x"_s);
    // Refused before anything is written: the file keeps its earlier bytes, including the good
    // token.
    EXPECT_FALSE(manager.saveToken(u" \n\t"_s));
    EXPECT_EQ(FileTesting::readFile(primary), saved);
}

TEST_F(AccountTokenFile, FoldersComeFromTheArgumentsTheEnvironmentOrTheDefaults)
{
    const QString named = environment.home().filePath(u"named/accounts"_s);
    // A first variable that holds only blanks gives the defaults and still keeps the second from
    // being used. The second counts only when the first is not set at all. A named folder, from
    // either variable, has no mirror.
    struct Case {
        std::optional<QByteArray> tavenmoor;
        std::optional<QByteArray> glenvar;
        QString primary;
        std::optional<QString> mirror;
    } cases[] = {
        {std::nullopt, std::nullopt, primary, mirror},
        {"  \n", named.toUtf8(), primary, mirror},
        {std::nullopt, named.toUtf8(), named + u"/account.json"_s, std::nullopt},
        {named.toUtf8(), "/elsewhere", named + u"/account.json"_s, std::nullopt},
    };
    for (const Case &c : cases) {
        environment.set("TAVENMOOR_ACCOUNT_DIR", c.tavenmoor);
        environment.set("GLENVAR_ACCOUNT_DIR", c.glenvar);
        const Manager manager;
        EXPECT_EQ(manager.primaryAccountFile(), c.primary);
        EXPECT_EQ(manager.legacyGlenvarAccountFile(), c.mirror);
    }
    // The variables still hold the last case's values, so folders given as arguments go before
    // them.
    const Manager given(u"/x"_s, u"/y"_s);
    EXPECT_EQ(given.primaryAccountFile(), u"/x/account.json"_s);
    EXPECT_EQ(given.legacyGlenvarAccountFile(), u"/y/account.json"_s);
    // The primary folder comes from the environment here, and the mirror folder given alone is not
    // used.
    EXPECT_EQ(Manager(std::nullopt, u"/y"_s).legacyGlenvarAccountFile(), std::nullopt);

    // Blanks, then only the second variable: the defaults get both files; a named folder
    // that does not exist yet is made private, and gets no mirror.
    environment.set("TAVENMOOR_ACCOUNT_DIR", "  ");
    environment.set("GLENVAR_ACCOUNT_DIR", named.toUtf8());
    ASSERT_TRUE(Manager().saveToken(u"t1"_s));
    EXPECT_TRUE(QFileInfo::exists(primary));
    EXPECT_TRUE(QFileInfo::exists(mirror));
    EXPECT_FALSE(QFileInfo::exists(named));
    environment.set("TAVENMOOR_ACCOUNT_DIR", std::nullopt);
    ASSERT_TRUE(Manager().saveToken(u"t2"_s));
    EXPECT_EQ(FileTesting::modeOf(named), mode_t(0700));
    EXPECT_EQ(QDir(named).entryList(QDir::Files | QDir::Hidden), QStringList{u"account.json"_s});
    EXPECT_EQ(Manager().savedToken(), u"t2"_s);
}

TEST_F(AccountTokenFile, TheMirrorAnswersWhenThePrimaryHasNoUsableToken)
{
    // A token of blanks counts as none, so the mirror is asked, and its value is trimmed to "t2".
    writePrivate(primary, R"({"account-token http://a":"  "})");
    writePrivate(mirror, R"({"account-token http://a":" t2 "})");
    EXPECT_EQ(Manager().savedToken(), u"t2"_s);

    writePrivate(primary, "not json");
    EXPECT_EQ(Manager().savedToken(), u"t2"_s);
    // A number is no token either. With the primary unreadable as JSON, neither file is left to
    // answer.
    writePrivate(mirror, R"({"account-token http://a":5})");
    EXPECT_EQ(Manager().savedToken(), std::nullopt);
}

TEST_F(AccountTokenFile, ClearingRewritesOnlyAFileThatHoldsTheKey)
{
    writePrivate(primary, R"({"account-token http://b":"other gateway"})");
    // An old modification time, so that any rewrite would show.
    const QDateTime before = QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    {
        // The file must be open for its time to be set, and the block closes it before the manager
        // comes to it.
        QFile file(primary);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.setFileTime(before, QFileDevice::FileModificationTime));
    }
    Manager manager;
    // The file holds only the other gateway's key, so there is nothing to remove: the bytes and
    // the time stay, and no mirror is made.
    manager.clearLocalToken();
    EXPECT_EQ(FileTesting::readFile(primary), QByteArray(R"({"account-token http://b":"other gateway"})"));
    EXPECT_EQ(QFileInfo(primary).lastModified(), before);
    EXPECT_FALSE(QFileInfo::exists(mirror));

    ASSERT_TRUE(manager.saveToken(u"tok"_s));
    // The first clear removes the other gateway's token, which only the primary holds; the second
    // removes the one just saved from both files. What stays is an empty map, not a deleted file.
    environment.set("TAVENMOOR_API_URL", "http://b");
    manager.clearLocalToken();
    environment.set("TAVENMOOR_API_URL", "http://a");
    manager.clearLocalToken();
    EXPECT_EQ(FileTesting::readFile(primary), QByteArray("{}"));
    EXPECT_EQ(FileTesting::readFile(mirror), QByteArray("{}"));
    EXPECT_EQ(manager.savedToken(), std::nullopt);
}

TEST_F(AccountTokenFile, AFileThatIsNoMapIsKeptAsideBeforeASave)
{
    const QString folder = QFileInfo(primary).absolutePath();
    // Removes both folders, so that no earlier copy is counted and no mirror answers in place of
    // the primary.
    const auto startOver = [&] {
        QDir(folder).removeRecursively();
        QDir(QFileInfo(mirror).absolutePath()).removeRecursively();
    };
    // A map with a value that is not text, such as the number 1, is treated like broken JSON or a
    // list: the whole file is set aside.
    for (const QByteArray &content : {QByteArray("not json"), QByteArray(R"({"a":1})"), QByteArray("[]")}) {
        startOver();
        writePrivate(primary, content);
        ASSERT_TRUE(Manager().saveToken(u"tok"_s));
        const QStringList aside = corruptCopies(folder);
        ASSERT_EQ(aside.size(), 1) << content.toStdString();
        EXPECT_EQ(FileTesting::readFile(folder + u'/' + aside.first()), content);
        // The new file starts empty and takes over no key from the one set aside.
        EXPECT_EQ(Json::parse(FileTesting::readFile(primary)).toObject().keys(), QStringList{u"account-token http://a"_s});
    }

    // A folder or a link in the file's place gives no token, and is moved aside rather than written through.
    startOver();
    const QString target = environment.home().filePath(u"target.json"_s);
    // The target is private and holds a proper token, so the link itself is the only reason to
    // refuse it.
    writePrivate(target, R"({"account-token http://a":"linked"})");
    FileTesting::makeLink(target, primary);
    EXPECT_EQ(Manager().savedToken(), std::nullopt);
    ASSERT_TRUE(Manager().saveToken(u"tok"_s));
    EXPECT_EQ(FileTesting::readFile(target), QByteArray(R"({"account-token http://a":"linked"})"));
    EXPECT_TRUE(FileTesting::linkText(primary).isEmpty());
    // The link was moved aside as a link, still pointing to its target, whose content was not
    // touched.
    EXPECT_EQ(FileTesting::linkText(folder + u'/' + corruptCopies(folder).value(0)), target);

    startOver();
    FileTesting::makeFolder(primary);
    EXPECT_EQ(Manager().savedToken(), std::nullopt);
    ASSERT_TRUE(Manager().saveToken(u"tok"_s));
    EXPECT_TRUE(QFileInfo(folder + u'/' + corruptCopies(folder).value(0)).isDir());
    EXPECT_EQ(Manager().savedToken(), u"tok"_s);
}

TEST_F(AccountTokenFile, OnlyAPrivateFileOfTheUserGivesItsToken)
{
    writePrivate(primary, R"({"account-token http://a":"secret-one"})");
    // Read access for the group alone is enough for the token to be refused.
    QFile::setPermissions(primary, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    EXPECT_EQ(Manager().savedToken(), std::nullopt);
    // Handing a file to another user needs root, so this part runs only then. The mode is made
    // private again first, which leaves the foreign owner as the one reason to refuse.
    if (::geteuid() == 0) {
        QFile::setPermissions(primary, QFile::ReadOwner | QFile::WriteOwner);
        Unprivileged::handOver(primary);
        EXPECT_EQ(Manager().savedToken(), std::nullopt);
    }
    // The next save takes it over, keeping its keys.
    ASSERT_TRUE(Manager().saveToken(u"secret-two"_s));
    EXPECT_EQ(FileTesting::modeOf(primary), mode_t(0600));
    EXPECT_EQ(Manager().savedToken(), u"secret-two"_s);
}

TEST_F(AccountTokenFile, ANamedFolderIsNeverChangedAndMustBePrivate)
{
    const QString open = environment.home().filePath(u"project"_s);
    FileTesting::makeFolder(open);
    QFile::setPermissions(open, QFileDevice::Permissions(0x7755));
    environment.set("TAVENMOOR_ACCOUNT_DIR", open.toUtf8());
    // A default folder with this same mode is narrowed by a save. A folder the user named is left
    // as it is, and the save fails instead.
    EXPECT_FALSE(Manager().saveToken(u"tok"_s));
    EXPECT_EQ(FileTesting::modeOf(open), mode_t(0755));
    EXPECT_FALSE(QFileInfo::exists(open + u"/account.json"_s));

    const QString closed = environment.home().filePath(u"closed"_s);
    FileTesting::makeFolder(closed);
    QFile::setPermissions(closed, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment.set("TAVENMOOR_ACCOUNT_DIR", closed.toUtf8());
    EXPECT_TRUE(Manager().saveToken(u"tok"_s));
    EXPECT_EQ(Manager().savedToken(), u"tok"_s);
    // The same rule holds when the folder comes as an argument, although the variable names a
    // private one.
    EXPECT_EQ(Manager(open).saveToken(u"tok"_s), false);
}

TEST_F(AccountTokenFile, AFileThatCannotBeReadIsNeverReplaced)
{
    // Root reads anything, so the manager runs as an ordinary user here.
    const QString folder = environment.home().filePath(u"unreadable"_s);
    writePrivate(folder + u"/account.json"_s, R"({"other":"kept"})");
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Gives the home to the ordinary user before the file's permissions are taken away, so the
    // manager meets a file of its own that it cannot open.
    Unprivileged::handOver(environment.home().path());
    QFile::setPermissions(folder + u"/account.json"_s, QFileDevice::Permissions());
    environment.set("TAVENMOOR_ACCOUNT_DIR", folder.toUtf8());
    // The function gives 1 for a save that went through and 0 for one that was refused.
    const int status = Unprivileged::run([] { return Manager().saveToken(u"tok"_s) ? 1 : 0; });
    EXPECT_EQ(status, 0);
    // Readable again, so that the test itself can look at the content.
    QFile::setPermissions(folder + u"/account.json"_s, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(FileTesting::readFile(folder + u"/account.json"_s), QByteArray(R"({"other":"kept"})"));
    EXPECT_TRUE(corruptCopies(folder).isEmpty());
}

TEST_F(AccountTokenFile, AnotherProcessSharesTheFile)
{
    // The probe runs with this test's environment, so both processes arrive at the same file and
    // the same key.
    const QString probe = KitProbe::installAt(environment.home().filePath(u"bin"_s), u"kit-probe"_s);
    QProcess writer;
    writer.start(probe, {u"credits-token"_s, u"save"_s});
    writer.write("from-another-app\n");
    writer.closeWriteChannel();
    ASSERT_TRUE(writer.waitForFinished(30000));
    ASSERT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();
    Manager manager;
    EXPECT_EQ(manager.savedToken(), u"from-another-app"_s);

    // The other direction: the probe must find the token that replaced its own.
    ASSERT_TRUE(manager.saveToken(u"from-this-app"_s));
    EXPECT_EQ(KitProbe::run(probe, {u"credits-token"_s, u"show"_s}), u"from-this-app"_s);
}

TEST_F(AccountTokenFile, GatewayAddressApplicationHeaderAndPortalPages)
{
    // The address is taken from the argument, then the variable, then the stored setting, then the
    // default. The steps below add them from the weakest up, so each shows that it wins over the
    // one before.
    environment.set("TAVENMOOR_API_URL", std::nullopt);
    Platform::UserDefaults defaults = Platform::UserDefaults::standard();
    EXPECT_EQ(Manager::resolvedGatewayURL(), Manager::defaultGatewayURL());
    // A stored value that is not text is ignored, as is an argument of blanks.
    defaults.setValue(Manager::gatewayURLDefaultsKey(), 42);
    EXPECT_EQ(Manager::resolvedGatewayURL(u"  "_s), Manager::defaultGatewayURL());
    defaults.setValue(Manager::gatewayURLDefaultsKey(), u" https://stored.example/ "_s);
    EXPECT_EQ(Manager::resolvedGatewayURL(u"  "_s), u"https://stored.example"_s);
    environment.set("TAVENMOOR_API_URL", "http://env.example//");
    EXPECT_EQ(Manager::resolvedGatewayURL(), u"http://env.example"_s);
    // All the slashes at the end are removed, not just one.
    EXPECT_EQ(Manager::resolvedGatewayURL(u" \thttps://override.example/// "_s), u"https://override.example"_s);

    const QString probe = KitProbe::installInBundle(environment.home().path(), u"Probe"_s, u"probe"_s,
                                                    {{u"CFBundleDisplayName"_s, u" Probe App "_s},
                                                     {u"CFBundleShortVersionString"_s, u"2.5"_s}});
    // The name is trimmed, and the version is the bundle's short one.
    EXPECT_EQ(KitProbe::run(probe, {u"credits-header"_s}), u"Probe App/2.5 Linux"_s);
    // Outside a bundle the executable's name stands in, with 1.0.0 as the version.
    const QString loose = KitProbe::installAt(environment.home().filePath(u"loose"_s), u"loose-probe"_s);
    EXPECT_EQ(KitProbe::run(loose, {u"credits-header"_s}), u"loose-probe/1.0.0 Linux"_s);

    // Turns a missing page into the text "none", so that refused addresses can be compared like
    // the others.
    const auto page = [](const std::optional<QUrl> &url) { return url ? url->toString() : u"none"_s; };
    EXPECT_EQ(page(Manager::topUpURL(u"https://portal.example//"_s, VantoLanguage::tr)), u"https://portal.example/kredi"_s);
    EXPECT_EQ(page(Manager::topUpURL(u"https://portal.example"_s, VantoLanguage::de)), u"https://portal.example/en/credits"_s);
    // Slashes are removed from the front of the base as well as from its end.
    EXPECT_EQ(page(Manager::budgetsURL(u"/https://portal.example/"_s, VantoLanguage::tr)), u"https://portal.example/kullanim"_s);
    EXPECT_EQ(page(Manager::budgetsURL(u"http://127.0.0.1:8080"_s, VantoLanguage::en)), u"http://127.0.0.1:8080/en/usage"_s);
    // Plain http is accepted for the local machine above but refused for another host. Other
    // schemes and text that is no address give no page at all.
    for (const QString &base : {u"not a url"_s, u"javascript:alert(1)"_s, u"file:///etc"_s, u"http://portal.example"_s})
        EXPECT_EQ(page(Manager::topUpURL(base, VantoLanguage::en)), u"none"_s) << base.toStdString();
}
