#include "Platform/System/UserDefaults.h"
#include "Support/LanguageEnvironment.h"
#include "VantoKit/Feedback/VantoFeedbackError.h"
#include "VantoKit/Feedback/VantoFeedbackKind.h"
#include "VantoKit/Feedback/VantoFeedbackReceipt.h"
#include "VantoKit/Feedback/VantoFeedbackScreenshot.h"
#include "VantoKit/Feedback/VantoFeedbackService.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Kind = VantoFeedbackKind;
using Error = VantoFeedbackError;

namespace {

void setInterfaceLanguage(const QString &code)
{
    Platform::UserDefaults::standard().setValue(VantoLanguage::defaultsKey(), code);
}

std::optional<Error> validationError(const QString &email, const QString &message,
                                     const QList<VantoFeedbackScreenshot> &screenshots = {})
{
    try {
        VantoFeedbackService::validateSubmission(email, message, screenshots);
        return std::nullopt;
    } catch (const Error &error) {
        return error;
    }
}

VantoFeedbackScreenshot screenshotOf(qint64 bytes)
{
    return {QUuid::createUuid(), u"shot.png"_s, u"image/png"_s, QByteArray(bytes, 'x')};
}

} // namespace

TEST(VantoFeedbackKind, RawValuesAreExactAndOrdered)
{
    QStringList raw;
    for (Kind kind : Kind::allCases()) {
        raw.append(kind.rawValue());
        EXPECT_EQ(kind.id(), kind.rawValue());
        EXPECT_EQ(Kind::fromRawValue(kind.rawValue()), kind);
    }
    EXPECT_EQ(raw, (QStringList{u"bug"_s, u"feature"_s, u"new_app"_s, u"general"_s}));
    for (const QString &text : {u"Bug"_s, u"newApp"_s, u""_s, u" bug"_s})
        EXPECT_FALSE(Kind::fromRawValue(text).has_value()) << qPrintable(text);
    EXPECT_EQ(Kind(Kind::newApp).symbolName(), u"lightbulb.fill"_s);
    EXPECT_EQ(Kind(Kind::feature).title(VantoLanguage::en), u"Feature & Improvement"_s);
    EXPECT_EQ(Kind(Kind::feature).title(VantoLanguage::tr), u"Özellik & İyileştirme"_s);
    EXPECT_EQ(Kind(Kind::general).title(VantoLanguage::tr), u"Genel Görüş"_s);
}

TEST(VantoFeedbackModel, ReceiptsAndScreenshots)
{
    const VantoFeedbackReceipt receipt{u"VANT-1"_s, 2, u"Thanks"_s};
    EXPECT_EQ(receipt, (VantoFeedbackReceipt{u"VANT-1"_s, 2, u"Thanks"_s}));
    EXPECT_NE(receipt, (VantoFeedbackReceipt{u"VANT-1"_s, 3, u"Thanks"_s}));
    EXPECT_NE(receipt, (VantoFeedbackReceipt{u"VANT-1"_s, 2, u"thanks"_s}));
    EXPECT_EQ(screenshotOf(1500000).formattedSize(), u"1.5 MB"_s);
}

TEST(VantoFeedbackError, DescriptionsFollowTheInterfaceLanguageWhenRead)
{
    LanguageEnvironment environment("en");
    const Error tooMany = Error::tooManyScreenshots(5);
    const Error network = Error::networkFailure(u"timed out"_s);
    EXPECT_EQ(tooMany.errorDescription(), u"You can attach up to 5 screenshots."_s);
    EXPECT_EQ(Error::screenshotTooLarge(5).errorDescription(), u"Each screenshot must be smaller than 5 MB."_s);
    EXPECT_EQ(network.errorDescription(),
              u"Could not reach tavenmoor.com (timed out). You can open the feedback page in your browser instead."_s);
    EXPECT_EQ(Error::tooManyScreenshots(12345).errorDescription(), u"You can attach up to 12345 screenshots."_s);

    setInterfaceLanguage(u"tr"_s);
    EXPECT_EQ(tooMany.errorDescription(), u"En fazla 5 ekran görüntüsü ekleyebilirsiniz."_s);
    EXPECT_EQ(network.errorDescription(),
              u"tavenmoor.com adresine ulaşılamadı (timed out). Dilerseniz tarayıcıdan göndermeyi deneyebilirsiniz."_s);
    EXPECT_EQ(Error::messageTooShort().errorDescription(), u"Lütfen en az 10 karakterlik kısa bir açıklama yazın."_s);
    EXPECT_EQ(Error::invalidEndpoint().errorDescription(), u"Geri bildirim sunucu adresi çözümlenemedi."_s);

    // The server's words stay as they are in every language.
    for (const QString &code : {u"tr"_s, u"en"_s, u"de"_s}) {
        setInterfaceLanguage(code);
        EXPECT_EQ(Error::serverRejected(u"HTTP 500"_s).errorDescription(), u"HTTP 500"_s);
        EXPECT_EQ(Error::serverRejected({}).errorDescription(), QString());
    }
    EXPECT_EQ(Error::invalidEmail().errorDescription(VantoLanguage::en), u"Please enter a valid email address."_s);
    EXPECT_STREQ(Error::invalidEmail().what(), "Please enter a valid email address.");
}

TEST(VantoFeedbackService, ValidationTakesTheRulesInOrder)
{
    const QString message = u"Ten chars!"_s;
    const struct {
        QString email;
        QString message;
        QList<VantoFeedbackScreenshot> screenshots;
        std::optional<Error> expected;
    } cases[] = {
        {u"a@b.c"_s, message, {}, std::nullopt},
        {u"  a@b.c \n"_s, u"  "_s + message + u"\n"_s, {}, std::nullopt},
        {u"a@bc"_s, message, {}, Error::invalidEmail()},
        {u"@b.c"_s, message, {}, Error::invalidEmail()},
        {u"ab.cd"_s, message, {}, Error::invalidEmail()},
        // The e-mail is tested before the message.
        {u"a@b"_s, u"short"_s, {}, Error::invalidEmail()},
        {u"a@b.c"_s, u"Nine char"_s, {}, Error::messageTooShort()},
        // Characters are what the user sees: ten flags are ten characters, nine are too few.
        {u"a@b.c"_s, (u"🇹🇷"_s).repeated(10), {}, std::nullopt},
        {u"a@b.c"_s, (u"🇹🇷"_s).repeated(9), {}, Error::messageTooShort()},
        {u"é@b.c"_s, (u"e\u0301"_s).repeated(10), {}, std::nullopt},
        {u"a@b.c"_s, (u"e\u0301"_s).repeated(9), {}, Error::messageTooShort()},
        {u"a@b.c"_s, message, QList<VantoFeedbackScreenshot>(6, screenshotOf(10)), Error::tooManyScreenshots(5)},
        {u"a@b.c"_s, message, QList<VantoFeedbackScreenshot>(5, screenshotOf(5242880)), std::nullopt},
        {u"a@b.c"_s, message, {screenshotOf(10), screenshotOf(5242881)}, Error::screenshotTooLarge(5)},
    };
    for (const auto &c : cases) {
        const auto error = validationError(c.email, c.message, c.screenshots);
        EXPECT_EQ(error, c.expected) << qPrintable(c.email) << " / " << qPrintable(c.message);
    }
}
