/*
 * Covers the feedback values that need no network: kinds, receipts, screenshots, errors and the
 * checks made before a note is sent. Errors are built in one interface language and read in
 * another, through the stored language default that a LanguageEnvironment sets up for the test.
 * The validation table turns the exception thrown by the service into an optional, so accepted and
 * refused input can sit side by side in one list.
 */
#include "Platform/System/UserDefaults.h"
#include "Support/LanguageEnvironment.h"
#include "VantoKit/Feedback/VantoFeedbackError.h"
#include "VantoKit/Feedback/VantoFeedbackKind.h"
#include "VantoKit/Feedback/VantoFeedbackReceipt.h"
#include "VantoKit/Feedback/VantoFeedbackScreenshot.h"
#include "VantoKit/Feedback/VantoFeedbackService.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using FeedbackKind = VantoFeedbackKind;
using FeedbackError = VantoFeedbackError;

namespace {

// Changes the stored setting in the middle of a test; error descriptions read it at the moment
// they are asked for.
void setInterfaceLanguage(const QString &code)
{
    Platform::UserDefaults::standard().setValue(VantoLanguage::defaultsKey(), code);
}

// Gives the error that validateSubmission() throws, or nothing when the input passes. An exception
// of another type is not caught here and fails the test.
std::optional<FeedbackError> validationError(const QString &email, const QString &message,
                                     const QList<VantoFeedbackScreenshot> &screenshots = {})
{
    try {
        VantoFeedbackService::validateSubmission(email, message, screenshots);
        return std::nullopt;
    } catch (const FeedbackError &error) {
        return error;
    }
}

// The data is just a run of 'x', no real picture: the tests here depend on its length alone.
VantoFeedbackScreenshot screenshotOf(qint64 bytes)
{
    return {QUuid::createUuid(), u"shot.png"_s, u"image/png"_s, QByteArray(bytes, 'x')};
}

} // namespace

TEST(VantoFeedbackKind, RawValuesAreExactAndOrdered)
{
    QStringList raw;
    for (FeedbackKind kind : FeedbackKind::allCases()) {
        raw.append(kind.rawValue());
        EXPECT_EQ(kind.id(), kind.rawValue());
        EXPECT_EQ(FeedbackKind::fromRawValue(kind.rawValue()), kind);
    }
    EXPECT_EQ(raw, (QStringList{u"bug"_s, u"feature"_s, u"new_app"_s, u"general"_s}));
    // The lookup is exact: capitals, the enumerator's spelling instead of "new_app", an empty text
    // and a leading space all find nothing.
    for (const QString &text : {u"Bug"_s, u"newApp"_s, u""_s, u" bug"_s})
        EXPECT_FALSE(FeedbackKind::fromRawValue(text).has_value()) << qPrintable(text);
    EXPECT_EQ(FeedbackKind(FeedbackKind::newApp).symbolName(), u"lightbulb.fill"_s);
    EXPECT_EQ(FeedbackKind(FeedbackKind::feature).title(VantoLanguage::en), u"Feature & Improvement"_s);
    EXPECT_EQ(FeedbackKind(FeedbackKind::feature).title(VantoLanguage::tr), u"Özellik & İyileştirme"_s);
    EXPECT_EQ(FeedbackKind(FeedbackKind::general).title(VantoLanguage::tr), u"Genel Görüş"_s);
}

TEST(VantoFeedbackModel, ReceiptsAndScreenshots)
{
    const VantoFeedbackReceipt receipt{u"VANT-1"_s, 2, u"Thanks"_s};
    EXPECT_EQ(receipt, (VantoFeedbackReceipt{u"VANT-1"_s, 2, u"Thanks"_s}));
    EXPECT_NE(receipt, (VantoFeedbackReceipt{u"VANT-1"_s, 3, u"Thanks"_s}));
    EXPECT_NE(receipt, (VantoFeedbackReceipt{u"VANT-1"_s, 2, u"thanks"_s}));
    // Sizes are shown in decimal megabytes, 1500000 / 1000000 = 1.5, with the decimal sign of the
    // language. The upload limit tested below is binary: 5 * 1024 * 1024 = 5242880 bytes.
    EXPECT_EQ(screenshotOf(1500000).formattedSize(VantoLanguage::en), u"1.5 MB"_s);
    EXPECT_EQ(screenshotOf(1500000).formattedSize(VantoLanguage::tr), u"1,5 MB"_s);
}

TEST(VantoFeedbackError, DescriptionsFollowTheInterfaceLanguageWhenRead)
{
    LanguageEnvironment environment("en");
    // Both errors are made while the interface is English and read again after the switch to
    // Turkish. They must therefore carry their case and argument, not a finished sentence.
    const FeedbackError tooMany = FeedbackError::tooManyScreenshots(5);
    const FeedbackError network = FeedbackError::networkFailure(u"timed out"_s);
    EXPECT_EQ(tooMany.errorDescription(), u"You can attach up to 5 screenshots."_s);
    EXPECT_EQ(FeedbackError::screenshotTooLarge(5).errorDescription(), u"Each screenshot must be smaller than 5 MB."_s);
    EXPECT_EQ(network.errorDescription(),
              u"Could not reach tavenmoor.com (timed out). You can open the feedback page in your browser instead."_s);
    // The number goes in without a thousands separator.
    EXPECT_EQ(FeedbackError::tooManyScreenshots(12345).errorDescription(), u"You can attach up to 12345 screenshots."_s);

    setInterfaceLanguage(u"tr"_s);
    EXPECT_EQ(tooMany.errorDescription(), u"En fazla 5 ekran görüntüsü ekleyebilirsiniz."_s);
    EXPECT_EQ(network.errorDescription(),
              u"tavenmoor.com adresine ulaşılamadı (timed out). Dilerseniz tarayıcıdan göndermeyi deneyebilirsiniz."_s);
    EXPECT_EQ(FeedbackError::messageTooShort().errorDescription(), u"Lütfen en az 10 karakterlik kısa bir açıklama yazın."_s);
    EXPECT_EQ(FeedbackError::invalidEndpoint().errorDescription(), u"Geri bildirim sunucu adresi çözümlenemedi."_s);

    // The server's words stay as they are in every language.
    for (const QString &code : {u"tr"_s, u"en"_s, u"de"_s}) {
        setInterfaceLanguage(code);
        EXPECT_EQ(FeedbackError::serverRejected(u"HTTP 500"_s).errorDescription(), u"HTTP 500"_s);
        // Empty words from the server give an empty description; no general sentence takes their
        // place.
        EXPECT_EQ(FeedbackError::serverRejected({}).errorDescription(), QString());
    }
    // A language passed in wins over the interface language, which is still "de" from the loop's
    // last round. what() gives the English sentence under that setting too.
    EXPECT_EQ(FeedbackError::invalidEmail().errorDescription(VantoLanguage::en), u"Please enter a valid email address."_s);
    EXPECT_STREQ(FeedbackError::invalidEmail().what(), "Please enter a valid email address.");
}

TEST(VantoFeedbackService, ValidationTakesTheRulesInOrder)
{
    const QString message = u"Ten chars!"_s;
    // A flag is two code points and four UTF-16 units, so nine flags are 36 units and still too
    // short; nine accented letters written with a combining mark are 18 units and fail as well.
    // Five screenshots of exactly 5242880 bytes pass. A sixth screenshot, or one byte more in any
    // position, is refused, and the error carries the limit of 5 rather than the size found.
    const struct {
        QString email;
        QString message;
        QList<VantoFeedbackScreenshot> screenshots;
        std::optional<FeedbackError> expected;
    } cases[] = {
        {u"a@b.c"_s, message, {}, std::nullopt},
        {u"  a@b.c \n"_s, u"  "_s + message + u"\n"_s, {}, std::nullopt},
        {u"a@bc"_s, message, {}, FeedbackError::invalidEmail()},
        {u"@b.c"_s, message, {}, FeedbackError::invalidEmail()},
        {u"ab.cd"_s, message, {}, FeedbackError::invalidEmail()},
        // The e-mail is tested before the message.
        {u"a@b"_s, u"short"_s, {}, FeedbackError::invalidEmail()},
        {u"a@b.c"_s, u"Nine char"_s, {}, FeedbackError::messageTooShort()},
        // Characters are what the user sees: ten flags are ten characters, nine are too few.
        {u"a@b.c"_s, (u"🇹🇷"_s).repeated(10), {}, std::nullopt},
        {u"a@b.c"_s, (u"🇹🇷"_s).repeated(9), {}, FeedbackError::messageTooShort()},
        {u"é@b.c"_s, (u"e\u0301"_s).repeated(10), {}, std::nullopt},
        {u"a@b.c"_s, (u"e\u0301"_s).repeated(9), {}, FeedbackError::messageTooShort()},
        {u"a@b.c"_s, message, QList<VantoFeedbackScreenshot>(6, screenshotOf(10)), FeedbackError::tooManyScreenshots(5)},
        {u"a@b.c"_s, message, QList<VantoFeedbackScreenshot>(5, screenshotOf(5242880)), std::nullopt},
        {u"a@b.c"_s, message, {screenshotOf(10), screenshotOf(5242881)}, FeedbackError::screenshotTooLarge(5)},
    };
    for (const auto &c : cases) {
        // Comparing optionals checks both directions: an unexpected error fails a row that should
        // pass, and a missing error fails a row that should be refused.
        const auto error = validationError(c.email, c.message, c.screenshots);
        EXPECT_EQ(error, c.expected) << qPrintable(c.email) << " / " << qPrintable(c.message);
    }
}
