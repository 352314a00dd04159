#include "ParvelCore/Model/ParvelError.h"
#include "Platform/System/UserDefaults.h"
#include "Support/LanguageEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

// An engine error is told in the language its caller asks for, whatever language the
// interface has stored, language packs included.
TEST(ParvelErrorLanguage, FollowsTheCallersLanguage)
{
    LanguageEnvironment environment;
    const ParvelError error = ParvelError::cloneNotFound(QStringLiteral("Work"));
    Platform::UserDefaults::standard().setValue(VantoLanguage::defaultsKey(), QStringLiteral("tr"));
    EXPECT_EQ(error.localizedDescription(VantoLanguage::en), QStringLiteral("No clone matched 'Work'."));
    EXPECT_EQ(error.localizedDescription(VantoLanguage::tr), QStringLiteral("'Work' ile eşleşen bir klon bulunamadı."));

    // The user's own packs win over the shipped ones.
    const QString folder = VantoLocalizationStore::customLanguagePacksDirectory();
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile pack(folder + QStringLiteral("/de.json"));
    ASSERT_TRUE(pack.open(QIODevice::WriteOnly));
    pack.write(R"({"templates": {"No clone matched '{0}'.": "Kein Klon passt zu '{0}'."}})");
    pack.close();
    EXPECT_EQ(error.localizedDescription(VantoLanguage::de), QStringLiteral("Kein Klon passt zu 'Work'."));
}
