/*
 * Drives the AI settings card as real widgets against a local HTTP server and checks what it
 * shows, which requests it sends and which configurations it writes. The fixture points a model
 * registry and a catalogue store at that server; a test sets its routes, makes a card, and shows
 * it, which starts the refresh the assertions wait for. Widgets are found by object name and
 * clicked with simulated mouse events. Cards of one test share the account store, the catalogue
 * store and the list of written configurations, so counts and requests add up across them.
 * Pictures of the card or its sections are saved along the way.
 */
#include "../../VantoKit/AI/AICatalogFixtures.h"
#include "Platform/Desktop/UrlOpener.h"
#include "Support/CreditsTesting.h"
#include "Support/LanguageEnvironment.h"
#include "Support/QtPrinters.h"
#include "Support/Screenshots.h"
#include "VantoKit/AISettingsUI/VantoAIUnifiedSettingsCard.h"
#include "VantoKit/Chrome/VantoStyledButton.h"
#include "VantoKit/CreditsUI/VantoCreditsAuthBlock.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"
#include "VantoKit/FoundationUI/Symbols/VantoSymbolView.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;
namespace CreditsTesting {
namespace Fixtures = AICatalogFixtures;
using Response = LocalHttpServer::Response;

namespace {

// Cards are fixed to this width, so wrapped texts break at the same places from test to test and
// only the height varies.
constexpr int cardWidth = 560;

// Starts from the fixture's model and turns it into a cloud entry. The provider is independent of
// the id: "acme/standard" still belongs to "openai" unless the caller says otherwise.
QJsonObject cloudModel(const QString &id, std::optional<double> input, std::optional<double> output = 1.0,
                       const QString &provider = u"openai"_s)
{
    QJsonObject model = Fixtures::model(id, provider);
    model.insert(u"deployment"_s, u"cloud"_s);
    model.remove(u"localSpecs"_s);
    QJsonObject pricing = model.value(u"pricing"_s).toObject();
    // No value removes the key and zero keeps it, so "no price" and "costs nothing" stay different
    // cases. "acme/free-ish" passes 0 and does get an input price.
    for (const auto &[key, value] : {std::pair{u"inputPer1M"_s, input}, std::pair{u"outputPer1M"_s, output}}) {
        if (value)
            pricing.insert(key, *value);
        else
            pricing.remove(key);
    }
    // toObject() gave a copy, so the changed prices reach the model only by being inserted again.
    model.insert(u"pricing"_s, pricing);
    return model;
}

// The tag is whatever follows the first slash of the id: "ollama/llama3.2" gives "llama3.2". An id
// without a slash would give an empty tag.
QJsonObject localModel(const QString &id, double minRamGb)
{
    QJsonObject model = Fixtures::model(id, u"ollama"_s);
    QJsonObject specs = model.value(u"localSpecs"_s).toObject();
    specs.insert(u"minRamGb"_s, minRamGb);
    specs.insert(u"ollamaTag"_s, id.section(u'/', 1));
    model.insert(u"localSpecs"_s, specs);
    return model;
}

// Prices on the edges of the classes, a local model, and names and summaries with markup.
QByteArray browserCatalogue()
{
    // QLabel would take these strings for rich text if left to guess the format, so the browser
    // test can tell whether they are shown literally.
    QJsonObject marked = cloudModel(u"acme/marked"_s, 0.2);
    marked.insert(u"displayName"_s, u"<b>Bold</b> & co"_s);
    marked.insert(u"summary"_s, Fixtures::localizedText(u"<i>summary</i>"_s));
    // The browser test relies on these exact numbers: 1.25 is still Economical, 4 still Standard
    // and 4.01 already Premium. Changing a price here changes the label expected there.
    return Fixtures::bytes(Fixtures::document({cloudModel(u"openai/gpt-5-mini"_s, 0.15), cloudModel(u"acme/economical"_s, 1.25), cloudModel(u"acme/standard"_s, 4),
                                               cloudModel(u"acme/premium"_s, 4.01), cloudModel(u"acme/free-ish"_s, 0, 2),
                                               localModel(u"ollama/llama3.2"_s, 7.5), marked},
                                              u"2026.7"_s));
}

// Searches the whole subtree for both name and type. A miss is recorded as a failure but does not
// stop the test, and null comes back; use findChild directly where absence is the expected result.
// Names such as "badge" repeat between tiles, so pass the tile or section as root to get the right
// one.
template <class T = QWidget>
T *child(const QWidget &root, const QString &name)
{
    T *found = root.findChild<T *>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
}

QString text(const QWidget &root, const QString &name)
{
    const auto *label = root.findChild<QLabel *>(name);
    return label ? label->text() : u"<none>"_s;
}

// Looks the button up by name at the time of the click, so callers need no pointer that a rebuilt
// section could leave dangling. The click is a real press and release, which a disabled button
// ignores. The assertion leaves only this helper; the calling test goes on.
void click(const QWidget &root, const QString &name)
{
    auto *button = root.findChild<QAbstractButton *>(name);
    ASSERT_NE(button, nullptr) << name.toStdString();
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    QCoreApplication::processEvents();
}

// A null label gives an invalid colour, which equals none of the valid theme colours, so the
// comparison fails instead of crashing.
QColor textColor(const QLabel *label) { return label ? label->palette().color(QPalette::WindowText) : QColor(); }

// The card, or one of its sections as the card lays it out, on the studio's dark ground.
void save(QWidget &widget, const QString &name)
{
    // Layout requests still in the queue have to be applied before the height is measured.
    QCoreApplication::processEvents();
    // Even when one section is to be drawn, the whole window is resized, because the section gets
    // its size from the card's layout.
    QWidget *card = widget.window();
    // Wrapped texts: as tall as the width needs.
    const int height = card->heightForWidth(card->width());
    // heightForWidth() is negative for a layout whose height does not depend on its width; the
    // size hint then decides.
    card->resize(card->width(), height > 0 ? height : card->sizeHint().height());
    QCoreApplication::processEvents();
    // The extra 32 pixels are a margin of 16 on each side, matching the offset given to render().
    // A card 560 wide gives a picture 592 wide.
    QImage image(widget.size() + QSize(32, 32), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(18, 21, 40));
    // DrawChildren without DrawWindowBackground leaves the fill visible wherever the widget itself
    // paints nothing.
    widget.render(&image, QPoint(16, 16), QRegion(), QWidget::DrawChildren);
    Screenshots::save(image, u"VantoKitUI-AISettings"_s, name);
}

// Cards are locals of the test bodies and so are gone before the stores they were given, which
// belong to the fixture. The registry is shared between this fixture and the catalogue store.
struct AISettingsCard : CreditsAccountTest {
    // The test server plays the gateway, the catalogue site, Ollama and LM Studio.
    LocalHttpServer &server = gateway;
    // Refers to the base's pointer, not to the store behind it, so it stays right if the base
    // replaces the store.
    std::unique_ptr<VantoCreditsAccountStore> &credits = store;
    std::shared_ptr<VantoAIModelRegistry> registry;
    std::unique_ptr<VantoAIModelCatalogStore> catalog;
    // Collects from all cards made by card(), in the order written. Changes coming from the host
    // through setConfig() must not appear here.
    QList<VantoAIConfig> written;

    void SetUp() override
    {
        // Has to come first: the lines below build on the home directory, the server and the clock
        // of the base.
        CreditsAccountTest::SetUp();
        registry = std::make_shared<VantoAIModelRegistry>(environment.home().filePath(u"AI"_s), server.url(u"/models.json"_s), time);
        // The same server also answers for the programs on the user's machine, which is why
        // /api/tags and /v1/models turn up among its targets.
        catalog = std::make_unique<VantoAIModelCatalogStore>(registry, server.baseUrl(), server.url(u"/v1"_s));
        serveCatalogue(browserCatalogue());
        // Both local programs answer but have nothing installed. A test that needs installed
        // models calls serveLocal() again before showing its card.
        serveLocal(R"({"models":[]})", R"({"data":[]})");
    }

    void serveCatalogue(const QByteArray &catalogue)
    {
        // The same ETag goes out with each catalogue served here, so the tag does not tell a new
        // catalogue from an old one.
        server.route("GET", u"/models.json"_s,
                     Response{.contentType = "application/json", .body = catalogue, .headers = {{"ETag", "\"v1\""}}});
    }
    // Installed models are read from models[].name in the first answer and data[].id in the
    // second. Two names and one id make the "3 local installed" of the advanced section.
    void serveLocal(const QByteArray &tags, const QByteArray &lmStudio)
    {
        server.route("GET", u"/api/tags"_s, Response{.contentType = "application/json", .body = tags});
        server.route("GET", u"/v1/models"_s, Response{.contentType = "application/json", .body = lmStudio});
    }
    // Call before the card is shown: the stored token is what makes the refresh on showing ask for
    // the account at all. The profile is sent as given, so a test controls the balance through its
    // raw JSON.
    void signIn(const QByteArray &profile)
    {
        ASSERT_TRUE(manager->saveToken(u"tok"_s));
        server.route("GET", u"/v1/me"_s, json(200, profile));
        server.route("GET", u"/v1/ai/models"_s, json(200, R"({"credit_unit_micros":1000000,"providers":[],"aliases":[]})"));
    }

    // Only builds the card. No request goes out until it is shown, which leaves the test time to
    // set callbacks and routes.
    std::unique_ptr<VantoAIUnifiedSettingsCard> card(const VantoAIConfig &config = VantoAIConfig::make(VantoAIProvider::tavenmoorCredits),
                                                     std::optional<VantoLanguage> language = VantoLanguage::en,
                                                     bool hasSavedKey = false)
    {
        auto made = std::make_unique<VantoAIUnifiedSettingsCard>(config, hasSavedKey, VantoGlassTokens::accentViolet(),
                                                                 language, *credits, *catalog);
        // The card is also the context object, so the connection ends with it. It is made after
        // construction, so nothing the constructor might emit is recorded.
        QObject::connect(made.get(), &VantoAIUnifiedSettingsCard::configWritten, made.get(),
                         [this](const VantoAIConfig &config) { written.append(config); });
        made->setFixedWidth(cardWidth);
        return made;
    }
    // Shown, and its refresh on showing done.
    void show(VantoAIUnifiedSettingsCard &shown)
    {
        shown.show();
        // appearance() ends with the refresh that showing started; the events processed after it
        // let queued changes reach the widgets before a test reads them.
        ASSERT_TRUE(finished(shown.appearance()));
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST_F(AISettingsCard, ShowingRefreshesAccountThenCatalogueAndShowsTheBalance)
{
    // 12500000 micros at 1000000 to the credit are 12.5 credits, shown once as "12.5 cr" and once
    // in dollars with two decimals.
    signIn(R"({"email":"<b>me</b>@b.c","available_micros":12500000,"credit_unit_micros":1000000})");
    const std::unique_ptr<VantoAIUnifiedSettingsCard> shown = card();
    show(*shown);
    // Compares the full list, so both the order and the absence of extra requests count: account
    // first, then the catalogue, then the local programs.
    EXPECT_EQ(server.targets(), QStringList({u"/v1/me"_s, u"/v1/ai/models"_s, u"/models.json"_s, u"/api/tags"_s, u"/v1/models"_s}));

    EXPECT_EQ(text(*shown, u"creditsFigure"_s), u"12.5 cr"_s);
    EXPECT_EQ(text(*shown, u"dollarFigure"_s), u"≈ $12.50"_s);
    EXPECT_EQ(text(*shown, u"email"_s), u"<b>me</b>@b.c"_s);
    // text() returns the raw string whatever the format is, so the markup being shown literally
    // needs this check of its own.
    EXPECT_EQ(child<QLabel>(*shown, u"email"_s)->textFormat(), Qt::PlainText);
    EXPECT_EQ(child<QLabel>(*shown, u"healthDot"_s)->palette().color(QPalette::WindowText), VantoGlassTokens::success());
    // isVisibleTo() asks whether the widget would show if the card did, so the result does not
    // depend on the state of the window.
    EXPECT_FALSE(child(*shown, u"notConnected"_s)->isVisibleTo(shown.get()));
    EXPECT_EQ(shown->findChild<QWidget *>(u"errorBanner"_s), nullptr);
    save(*child(*shown, u"creditsSection"_s), u"credits-signed-in"_s);

    click(*shown, u"topUp"_s);
    click(*shown, u"spending"_s);
    EXPECT_EQ(opened, QList<QUrl>({QUrl(u"https://tavenmoor.com/en/credits"_s), QUrl(u"https://tavenmoor.com/en/usage"_s)}));

    // The budget toggle unfolds the editor and folds it again.
    click(*shown, u"budgetToggle"_s);
    EXPECT_TRUE(shown->uiState().showBudgetEditor());
    EXPECT_EQ(child<VantoSymbolView>(*shown, u"budgetChevron"_s)->symbolName(), u"chevron.down"_s);
    save(*child(*shown, u"creditsSection"_s), u"credits-budget-editor"_s);
    click(*shown, u"budgetToggle"_s);
    EXPECT_EQ(child<VantoSymbolView>(*shown, u"budgetChevron"_s)->symbolName(), u"chevron.right"_s);

    // The gateway's error text is shown as text.
    server.route("GET", u"/v1/me"_s, json(500, "<img src=x>"));
    click(*shown, u"refresh"_s);
    // The banner comes only with the server's answer, which the single round of events inside
    // click() need not bring.
    ASSERT_TRUE(waitUntil([&] { return shown->findChild<QWidget *>(u"errorBanner"_s) != nullptr; }));
    auto *message = child(*shown, u"errorBanner"_s)->findChild<QLabel *>(u"message"_s);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), u"HTTP 500: <img src=x>"_s);
    EXPECT_EQ(message->textFormat(), Qt::PlainText);
    save(*child(*shown, u"creditsSection"_s), u"credits-error"_s);
}

TEST_F(AISettingsCard, SignedOutShowsTheIntroductionAndTheSignIn)
{
    const std::unique_ptr<VantoAIUnifiedSettingsCard> shown = card();
    show(*shown);
    // Without a token neither account address is asked, while the catalogue and the local programs
    // still are.
    EXPECT_EQ(server.targets(), QStringList({u"/models.json"_s, u"/api/tags"_s, u"/v1/models"_s}));
    EXPECT_EQ(text(*shown, u"notConnected"_s), u"Not connected"_s);
    EXPECT_EQ(text(*shown, u"introduction"_s),
              u"Use all AI models right away with one account — no API keys or technical setup needed."_s);
    EXPECT_NE(shown->findChild<VantoCreditsAuthBlock *>(), nullptr);
    EXPECT_FALSE(child(*shown, u"refresh"_s)->isVisibleTo(shown.get()));
    EXPECT_EQ(child<QLabel>(*shown, u"healthDot"_s)->palette().color(QPalette::WindowText), VantoGlassTokens::textMuted());
    save(*shown, u"card-signed-out"_s);

    // Lives next to the English card on the same stores, so the language has to come from the card
    // and not from anything the two share.
    const std::unique_ptr<VantoAIUnifiedSettingsCard> turkish = card(VantoAIConfig::make(VantoAIProvider::tavenmoorCredits), VantoLanguage::tr);
    show(*turkish);
    EXPECT_EQ(text(*turkish, u"notConnected"_s), u"Bağlı değil"_s);
    EXPECT_EQ(text(*turkish, u"creditsTitle"_s), u"1. Tavenmoor Hesabı (En Kolay Yol)"_s);
    // Taken from the card because the list also has rows the served catalogue does not contain.
    const QString count = QString::number(turkish->rows().size());
    EXPECT_EQ(text(*child(*turkish, u"modelBrowserSection"_s), u"disclosureTitle"_s),
              u"Tüm modelleri gör ve ara ("_s + count + u" model)"_s);
    save(*turkish, u"card-turkish"_s);
}

// The card leaves in two ways while its account request is still out, first hidden, then
// destroyed. The account request may finish, but the catalogue request that normally follows must
// not be sent.
TEST_F(AISettingsCard, ARefreshEndingAfterHideOrDestructionStartsNothing)
{
    signIn(R"({"available_micros":1})");
    // Replaces the answer set by signIn(). The delay keeps the request open until hide() or
    // reset() has run; an immediate answer could let the refresh move on before them.
    server.route("GET", u"/v1/me"_s, Response{.contentType = "application/json", .body = R"({"available_micros":1})", .delayMs = 300});
    const std::unique_ptr<VantoAIUnifiedSettingsCard> hidden = card();
    hidden->show();
    hidden->hide();
    // A hidden card's refresh still has to come to an end instead of staying pending, and it must
    // leave the sign-in alone.
    ASSERT_TRUE(finished(hidden->appearance()));
    EXPECT_TRUE(credits->isSignedIn());

    // Time passes on the test clock between the two cards, because the second has to start an
    // account request of its own for the next assertion to hold.
    time->advance(std::chrono::minutes(10));
    std::unique_ptr<VantoAIUnifiedSettingsCard> gone = card();
    gone->show();
    // Makes sure that a refresh is really running; otherwise destroying the card would prove
    // nothing.
    ASSERT_TRUE(credits->isRefreshing());
    gone.reset();
    ASSERT_TRUE(waitUntil([&] { return !credits->isRefreshing(); }));
    // Gives continuations still in the queue the chance to run, so that a late catalogue request
    // would be seen below.
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents();
    EXPECT_TRUE(server.requestsFor(u"/models.json"_s).isEmpty());
    // One account request for each of the two cards.
    EXPECT_EQ(server.requestsFor(u"/v1/me"_s).size(), 2);
}

TEST_F(AISettingsCard, QuickPicksWriteTheWholeConfiguration)
{
    // An endpoint of "x" and an empty model match no tile, so nothing is selected, and the active
    // label falls back to a general name.
    const std::unique_ptr<VantoAIUnifiedSettingsCard> shown = card(VantoAIConfig{VantoAIProvider::tavenmoorCredits, u"x"_s, QString()});
    show(*shown);
    EXPECT_EQ(text(*shown, u"activePill"_s), u"Active: Tavenmoor Auto"_s);
    // The catalogue has "ollama/llama3.2" but nothing installed: the local tile is offline.
    auto *local = child(*shown, u"localTile"_s);
    EXPECT_EQ(text(*local, u"badge"_s), u"Offline"_s);
    EXPECT_EQ(text(*child(*shown, u"fastTile"_s), u"modelName"_s), u"OPENAI/GPT-5-MINI"_s);
    save(*child(*shown, u"quickPicksSection"_s), u"quick-picks-none-selected"_s);

    click(*shown, u"autoTile"_s);
    ASSERT_EQ(written.size(), 1);
    // Provider, endpoint and model are replaced together, so the "x" from before does not survive.
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(written.last(), (VantoAIConfig{VantoAIProvider::tavenmoorCredits, server.baseUrl() + u"/v1/ai/chat/completions"_s,
                                             u"tavenmoor-auto"_s}));
    EXPECT_EQ(shown->config(), written.last());
    EXPECT_EQ(text(*child(*shown, u"autoTile"_s), u"badge"_s), u"✓ Selected"_s);
    EXPECT_EQ(textColor(child<QLabel>(*child(*shown, u"autoTile"_s), u"badge"_s)), VantoGlassTokens::success());
    // Now that a model is set, the label has its full name instead of the fallback seen at the
    // start.
    EXPECT_EQ(text(*shown, u"activePill"_s), u"Active: Tavenmoor Auto (Smart Cost Router)"_s);
    save(*child(*shown, u"quickPicksSection"_s), u"quick-picks-auto-selected"_s);

    // The host's own change shows without a write back.
    shown->setConfig(VantoAIConfig{VantoAIProvider::openAI, u"e"_s, u" something-else "_s});
    EXPECT_EQ(written.size(), 1);
    // A model the list does not know is shown exactly as given, with the blanks around it.
    EXPECT_EQ(text(*shown, u"activePill"_s), u"Active:  something-else "_s);
}

TEST_F(AISettingsCard, BrowserFiltersLabelsAndMovesTheCheckMark)
{
    const std::unique_ptr<VantoAIUnifiedSettingsCard> shown = card(VantoAIConfig::make(VantoAIProvider::openAI));
    show(*shown);
    auto *browser = child(*shown, u"modelBrowserSection"_s);
    const QString count = QString::number(shown->rows().size());
    EXPECT_EQ(text(*browser, u"disclosureTitle"_s), u"Browse & search all models ("_s + count + u" models)"_s);
    // A folded section does not merely hide its search field, it has none. Look such widgets up
    // after unfolding and not before.
    EXPECT_EQ(browser->findChild<QWidget *>(u"search"_s), nullptr);
    save(*browser, u"browser-collapsed"_s);

    click(*browser, u"disclosureHeader"_s);
    ASSERT_TRUE(shown->uiState().showAllModels());
    EXPECT_EQ(textColor(child<QLabel>(*browser, u"disclosureTitle"_s)), VantoGlassTokens::textPrimary());
    // Pairs a row's id with the price label expected on it.
    struct Price {
        QString id;
        QString label;
    };
    // A price of 0 for input with 2 for output is "Very Economical", not free; the free label goes
    // to the local model. The last row is not in the catalogue served by the fixture, yet it has
    // to be listed.
    for (const Price &price : {Price{u"acme/economical"_s, u"Economical"_s}, Price{u"acme/standard"_s, u"Standard"_s},
                               Price{u"acme/premium"_s, u"Premium"_s}, Price{u"acme/free-ish"_s, u"Very Economical"_s},
                               Price{u"ollama/llama3.2"_s, u"Free · Local"_s},
                               Price{u"tavenmoor/tavenmoor-auto"_s, u"Smart · Economical"_s}}) {
        SCOPED_TRACE(price.id.toStdString());
        auto *row = child(*browser, u"model:"_s + price.id);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(text(*row, u"priceChip"_s), price.label);
    }
    // The entry asks for 7.5, and the chip shows a whole number, 8.
    EXPECT_EQ(text(*child(*browser, u"model:ollama/llama3.2"_s), u"ramChip"_s), u"8+ GB RAM"_s);
    // Catalogue texts are data.
    auto *marked = child(*browser, u"model:acme/marked"_s);
    EXPECT_EQ(text(*marked, u"name"_s), u"<b>Bold</b> & co"_s);
    EXPECT_EQ(child<QLabel>(*marked, u"name"_s)->textFormat(), Qt::PlainText);
    EXPECT_EQ(text(*marked, u"summary"_s), u"<i>summary</i>"_s);
    EXPECT_EQ(child<QLabel>(*marked, u"summary"_s)->textFormat(), Qt::PlainText);
    save(*browser, u"browser-open"_s);

    // Tapping a row moves the mark and the active label at once.
    click(*browser, u"model:acme/standard"_s);
    // The configuration gets the endpoint and the API name of the catalogue entry, not the id of
    // the row: "acme/standard" is written as "acme/standard-api".
    EXPECT_EQ(shown->config(), (VantoAIConfig{VantoAIProvider::openAI, u"https://api.example.test/v1/chat/completions"_s,
                                              u"acme/standard-api"_s}));
    EXPECT_NE(child(*browser, u"model:acme/standard"_s)->findChild<QWidget *>(u"checkMark"_s), nullptr);
    // Exactly one mark in the whole browser, so the old one has to go when a new one appears.
    EXPECT_EQ(browser->findChildren<QWidget *>(u"checkMark"_s).size(), 1);
    EXPECT_EQ(text(*shown, u"activePill"_s), u"Active: ACME/STANDARD"_s);
    click(*browser, u"model:acme/premium"_s);
    EXPECT_EQ(child(*browser, u"model:acme/standard"_s)->findChild<QWidget *>(u"checkMark"_s), nullptr);
    EXPECT_NE(child(*browser, u"model:acme/premium"_s)->findChild<QWidget *>(u"checkMark"_s), nullptr);
    EXPECT_EQ(text(*shown, u"activePill"_s), u"Active: ACME/PREMIUM"_s);
    save(*browser, u"browser-selected"_s);

    // Search as typed, blanks and capitals included; the clear button empties it.
    QTest::keyClicks(child<QLineEdit>(*browser, u"search"_s), u"  PREMIUM "_s);
    // The state keeps the query as typed. Only the matching ignores the outer blanks and the case,
    // so "  PREMIUM " finds "acme/premium".
    EXPECT_EQ(shown->uiState().searchQuery(), u"  PREMIUM "_s);
    EXPECT_NE(browser->findChild<QWidget *>(u"model:acme/premium"_s), nullptr);
    EXPECT_EQ(browser->findChild<QWidget *>(u"model:acme/standard"_s), nullptr);
    click(*browser, u"clearSearch"_s);
    EXPECT_EQ(child<QLineEdit>(*browser, u"search"_s)->text(), QString());

    // The fixture's local programs have nothing installed, so this filter leaves no row and the
    // message takes the place of the list.
    click(*browser, u"chip-installed"_s);
    EXPECT_EQ(shown->uiState().selectedCategory(), VantoAIModelFilterCategory::installed);
    EXPECT_EQ(text(*browser, u"emptyList"_s), u"No models match this filter."_s);
    save(*browser, u"browser-installed-empty"_s);
    click(*browser, u"disclosureHeader"_s);
    EXPECT_EQ(browser->findChild<QWidget *>(u"search"_s), nullptr);
    // Folding removes the widgets but not the choice, which lives in the card's state.
    EXPECT_EQ(shown->uiState().selectedCategory(), VantoAIModelFilterCategory::installed);
}

TEST_F(AISettingsCard, OwnKeyGoesToTheHostAndFailuresSaySo)
{
    const std::unique_ptr<VantoAIUnifiedSettingsCard> shown = card();
    QStringList saved;
    // The host's answer to the next save. The callback captures it by reference, so the test can
    // switch between failure and success.
    bool saving = true;
    int cleared = 0;
    int connects = 0;
    // Records the key before answering, so refused attempts are counted too.
    shown->onSaveAPIKey = [&](const QString &key) {
        saved.append(key);
        return saving;
    };
    // Refuses each time, as this test covers only the failing removal.
    shown->onClearAPIKey = [&] {
        ++cleared;
        return false;
    };
    shown->onConnectThessin = [&] { ++connects; };
    show(*shown);
    auto *section = child(*shown, u"ownKeySection"_s);
    save(*section, u"own-key-collapsed"_s);
    click(*section, u"disclosureHeader"_s);
    EXPECT_EQ(text(*section, u"creditsText"_s), u"Sign in to Tavenmoor above — no separate API key needed."_s);
    EXPECT_NE(child(*section, u"creditsTile"_s)->findChild<QWidget *>(u"checkMark"_s), nullptr);
    save(*section, u"own-key-credits"_s);
    click(*section, u"connectThessin"_s);
    EXPECT_EQ(connects, 1);

    click(*section, u"openAITile"_s);
    // Choosing a provider's tile sets its whole default configuration, endpoint and model
    // included.
    EXPECT_EQ(shown->config(), VantoAIConfig::make(VantoAIProvider::openAI));
    auto *field = child<QLineEdit>(*section, u"apiKeyField"_s);
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    EXPECT_EQ(field->placeholderText(), u"sk-…"_s);
    EXPECT_EQ(section->findChild<QWidget *>(u"clearKey"_s), nullptr);
    auto *saveButton = child<QAbstractButton>(*section, u"saveKey"_s);
    QTest::keyClicks(field, u"   "_s);
    // Blanks alone do not count as a key.
    EXPECT_FALSE(saveButton->isEnabled());

    // A failing host keeps the text and says so in the danger colour.
    shown->uiState().setApiKeyInput(u" sk-abc \n"_s);
    EXPECT_TRUE(saveButton->isEnabled());
    saving = false;
    click(*section, u"saveKey"_s);
    // The host gets the key without the blanks and the line break around it: " sk-abc \n" arrives
    // as "sk-abc". The field keeps the original text, so the user can try again.
    EXPECT_EQ(saved, QStringList({u"sk-abc"_s}));
    EXPECT_EQ(field->text(), u" sk-abc \n"_s);
    EXPECT_EQ(text(*section, u"keyFeedback"_s), u"Could not save the API key."_s);
    EXPECT_EQ(textColor(child<QLabel>(*section, u"keyFeedback"_s)), VantoGlassTokens::danger());
    save(*section, u"own-key-save-failed"_s);

    saving = true;
    click(*section, u"saveKey"_s);
    EXPECT_EQ(saved.size(), 2);
    EXPECT_EQ(saved.last(), u"sk-abc"_s);
    // Only a successful save empties the field, and the empty field disables the button again.
    EXPECT_EQ(field->text(), QString());
    EXPECT_FALSE(saveButton->isEnabled());
    EXPECT_EQ(text(*section, u"keyFeedback"_s), u"API key saved."_s);
    EXPECT_EQ(textColor(child<QLabel>(*section, u"keyFeedback"_s)), VantoGlassTokens::success());
    save(*section, u"own-key-saved"_s);

    // Any tile, the one in use too, removes the line.
    click(*section, u"openAITile"_s);
    EXPECT_EQ(section->findChild<QWidget *>(u"keyFeedback"_s), nullptr);

    // With a saved key: the badge, the other placeholder and Clear.
    shown->setHasSavedAPIKey(true);
    EXPECT_EQ(text(*section, u"savedBadge"_s), u"Saved securely"_s);
    EXPECT_EQ(child<QLineEdit>(*section, u"apiKeyField"_s)->placeholderText(),
              u"Saved in the desktop keyring — enter a new key to replace…"_s);
    // Something has to stand in the field to show that a failed removal leaves it there.
    QTest::keyClicks(child<QLineEdit>(*section, u"apiKeyField"_s), u"typed"_s);
    click(*section, u"clearKey"_s);
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(text(*section, u"keyFeedback"_s), u"Could not remove the API key."_s);
    EXPECT_EQ(child<QLineEdit>(*section, u"apiKeyField"_s)->text(), u"typed"_s);
    save(*section, u"own-key-clear-failed"_s);

    click(*section, u"ollamaTile"_s);
    // This provider has neither a key field nor the line about credits, so both are removed and
    // not just hidden.
    EXPECT_EQ(section->findChild<QWidget *>(u"apiKeyField"_s), nullptr);
    EXPECT_EQ(section->findChild<QWidget *>(u"creditsLine"_s), nullptr);
    // Choosing the provider also moves the model browser's filter to local models.
    EXPECT_EQ(shown->uiState().selectedCategory(), VantoAIModelFilterCategory::local);
    save(*section, u"own-key-ollama"_s);
}

TEST_F(AISettingsCard, AdvancedCountsRowsUpdatesAndKeepsWhatIsTyped)
{
    QJsonArray models;
    for (int index = 0; index < 36; ++index)
        models.append(cloudModel(u"acme/m"_s + QString::number(index), 1));
    serveCatalogue(Fixtures::bytes(Fixtures::document(models, u"2026.9"_s)));
    serveLocal(R"({"models":[{"name":"qwen-x"},{"name":"mistral-y"}]})", R"({"data":[{"id":"lm-z"}]})");
    const std::unique_ptr<VantoAIUnifiedSettingsCard> shown = card(VantoAIConfig::make(VantoAIProvider::ollamaLocal));
    show(*shown);
    auto *section = child(*shown, u"advancedSection"_s);
    click(*section, u"disclosureHeader"_s);
    // More rows than the 36 models served, because the list is not made from the catalogue alone.
    EXPECT_EQ(shown->rows().size(), 42);
    EXPECT_EQ(text(*section, u"catalogStatus"_s), u"2026.9 · 42 models · 3 local installed"_s);
    auto *endpoint = child<QLineEdit>(*section, u"endpointField"_s);
    auto *model = child<QLineEdit>(*section, u"modelField"_s);
    EXPECT_EQ(endpoint->text(), u"http://127.0.0.1:11434/api/chat"_s);
    EXPECT_EQ(endpoint->placeholderText(), u"http://127.0.0.1:11434/api/chat"_s);
    EXPECT_EQ(model->placeholderText(), u"llama3.2"_s);
    save(*section, u"advanced-open"_s);

    // A forced update: no If-None-Match, and the button waits while the store syncs.
    server.route("GET", u"/models.json"_s,
                 Response{.contentType = "application/json", .body = Fixtures::bytes(Fixtures::document(models, u"2026.10"_s)),
                          .delayMs = 300});
    // Counted beforehand, so that the check after the update sees exactly one new request,
    // whatever showing the card needed.
    const qsizetype before = server.requestsFor(u"/models.json"_s).size();
    click(*section, u"updateModelList"_s);
    auto *update = child<VantoStyledButton>(*section, u"updateModelList"_s);
    // These states last only as long as the delayed answer is out.
    EXPECT_TRUE(catalog->isSyncing());
    EXPECT_FALSE(update->isEnabled());
    EXPECT_TRUE(update->isBusy());
    save(*section, u"advanced-syncing"_s);
    ASSERT_TRUE(waitUntil([&] { return !catalog->isSyncing(); }));
    EXPECT_TRUE(update->isEnabled());
    ASSERT_EQ(server.requestsFor(u"/models.json"_s).size(), before + 1);
    // The first catalogue came with an ETag. Sending it back would allow the server to answer that
    // nothing has changed, which a forced update must not ask for.
    EXPECT_FALSE(server.requestsFor(u"/models.json"_s).last().headers.contains("if-none-match"));
    EXPECT_EQ(text(*section, u"catalogStatus"_s), u"2026.10 · 42 models · 3 local installed"_s);

    // With the text selected, typing replaces the default address instead of adding to it.
    endpoint->selectAll();
    QTest::keyClicks(endpoint, u" http://x"_s);
    EXPECT_EQ(shown->config().endpointURL, u" http://x"_s);
    EXPECT_EQ(written.last(), shown->config());
    model->selectAll();
    QTest::keyClick(model, Qt::Key_Backspace);
    // An emptied model is written as empty; the default name remains only as the placeholder. The
    // blank typed before the address is kept as well.
    EXPECT_EQ(shown->config(), (VantoAIConfig{VantoAIProvider::ollamaLocal, u" http://x"_s, QString()}));

    // The browser makes its rows as the list scrolls towards them.
    const auto madeRows = [&] {
        return child(*shown, u"modelBrowserSection"_s)->findChildren<QWidget *>(QRegularExpression(u"^model:"_s)).size();
    };
    click(*child(*shown, u"modelBrowserSection"_s), u"disclosureHeader"_s);
    // The first batch is 24 rows, whatever the length of the list.
    EXPECT_EQ(madeRows(), 24);
    auto *list = child<QScrollArea>(*shown, u"modelList"_s);
    // The scroll range is right only after the new rows have been laid out; before that, maximum()
    // could still be the old end.
    QCoreApplication::processEvents();
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    // The next batch could be 24 rows too, but only 18 are left: 24 + 18 = 42. They are there as
    // soon as the scroll bar moves, with no events processed in between.
    EXPECT_EQ(madeRows(), 42);

    // A provider tile overwrites what was typed, placeholders following.
    shown->selectProvider(VantoAIProvider::openAI);
    EXPECT_EQ(endpoint->text(), VantoAIProviders::defaultEndpoint(VantoAIProvider::openAI));
    EXPECT_EQ(model->placeholderText(), u"gpt-4o-mini"_s);
    save(*shown, u"card-all-open"_s);
}

TEST_F(AISettingsCard, BrowserRowsStayInOrderAndCurrentAsTheListChanges)
{
    // Two catalogues from this function differ in one display name only, so whatever else changes
    // in the list is the card's doing.
    const auto catalogue = [](const QString &renamed) {
        QJsonArray models;
        for (int index = 0; index < 60; ++index) {
            // Indices are padded to two digits, "acme/m05" for 5, which the search for "acme/m5"
            // further down depends on.
            QJsonObject model = cloudModel(u"acme/m%1"_s.arg(index, 2, 10, QLatin1Char('0')), 1);
            if (index == 45)
                model.insert(u"displayName"_s, renamed);
            models.append(model);
        }
        return Fixtures::bytes(Fixtures::document(models, u"2026.9"_s));
    };
    serveCatalogue(catalogue(u"Forty-five"_s));
    const std::unique_ptr<VantoAIUnifiedSettingsCard> shown = card(VantoAIConfig::make(VantoAIProvider::openAI));
    show(*shown);
    auto *browser = child(*shown, u"modelBrowserSection"_s);
    click(*browser, u"disclosureHeader"_s);
    auto *list = child<QScrollArea>(*browser, u"modelList"_s);
    QScrollBar *bar = list->verticalScrollBar();
    // Works out the list afresh from the card's rows and its present filter and query, so it
    // follows each search. The names are those of the row widgets.
    const auto expectedOrder = [&] {
        QStringList names;
        for (const VantoUnifiedModelRowItem &row : shown->rows())
            if (row.matches(shown->uiState().selectedCategory(), shown->uiState().searchQuery()))
                names.append(u"model:"_s + row.id);
        return names;
    };
    // The rows made are the first of the list, top to bottom, 6 apart; returns them by name.
    const auto madeRows = [&] {
        // Positions and visibility are read below, so pending layout work has to be done first.
        QCoreApplication::processEvents();
        QList<QWidget *> rows = list->widget()->findChildren<QWidget *>(QRegularExpression(u"^model:"_s));
        // findChildren() follows the order of the child objects, which need not be the order on
        // screen.
        std::ranges::sort(rows, {}, [](const QWidget *row) { return row->y(); });
        QMap<QString, QWidget *> byName;
        for (qsizetype index = 0; index < rows.size(); ++index) {
            byName.insert(rows[index]->objectName(), rows[index]);
            // value() gives an empty string past the end, so surplus rows fail the comparison
            // instead of reading outside the list.
            EXPECT_EQ(rows[index]->objectName(), expectedOrder().value(index)) << index;
            EXPECT_TRUE(rows[index]->isVisible()) << index;
            if (index > 0) {
                // bottom() is the last pixel inside the row, hence the 1 before the gap of 6. A
                // row at 0 that is 40 high has its bottom at 39, and the next one starts at 46.
                EXPECT_EQ(rows[index]->y(), rows[index - 1]->geometry().bottom() + 1 + 6) << index;
            }
        }
        return byName;
    };
    EXPECT_EQ(madeRows().size(), 24);
    bar->setValue(bar->maximum());
    QMap<QString, QWidget *> made = madeRows();
    // Reaching the end adds one batch, 24 + 24 = 48. That makes the list longer, so the position
    // is no longer its end and the remaining rows are not made yet.
    ASSERT_EQ(made.size(), 48);

    // Choosing a row far down leaves the others, the focus and the place in the list as they were.
    const int scrolled = bar->value();
    const QStringList order = expectedOrder();
    // Finds the first row whose top is not scrolled out of view, so the click lands on a visible
    // row. Rows not made yet have no widget, but they come after the made ones, where the search
    // has already stopped.
    const qsizetype chosenRow =
        std::ranges::find_if(order, [&](const QString &name) { return made.value(name)->y() >= scrolled; }) - order.begin();
    // The row before the chosen one is compared below, so there has to be one.
    ASSERT_GT(chosenRow, 0);
    const QString chosen = order.at(chosenRow);
    click(*browser, chosen);
    const QMap<QString, QWidget *> afterChoice = madeRows();
    EXPECT_EQ(afterChoice.size(), 48);
    EXPECT_EQ(bar->value(), scrolled);
    // The same pointer as before: the neighbour was kept, not made again with equal contents.
    EXPECT_EQ(afterChoice.value(order.at(chosenRow - 1)), made.value(order.at(chosenRow - 1)));
    EXPECT_NE(afterChoice.value(chosen)->findChild<QWidget *>(u"checkMark"_s), nullptr);
    EXPECT_EQ(list->findChildren<QWidget *>(u"checkMark"_s).size(), 1);
    // Compared with the widget found after the choice, so it holds even if the chosen row itself
    // was replaced.
    EXPECT_EQ(shown->focusWidget(), afterChoice.value(chosen));
    save(*browser, u"browser-scrolled-choice"_s);

    // A narrower search and back: its rows from the top, one batch again, and the rest as the
    // view comes near them.
    QTest::keyClicks(child<QLineEdit>(*browser, u"search"_s), u"acme/m5"_s);
    // Thanks to the padding only "acme/m50" to "acme/m59" match; "acme/m05" does not.
    EXPECT_EQ(madeRows().size(), 10);
    EXPECT_EQ(bar->value(), 0);
    click(*browser, u"clearSearch"_s);
    EXPECT_EQ(madeRows().size(), 24);
    EXPECT_EQ(bar->value(), 0);
    bar->setValue(bar->maximum());
    // One batch for each arrival at the end, so it takes a second scroll to get the rows beyond
    // 48.
    EXPECT_EQ(madeRows().size(), 48);
    bar->setValue(bar->maximum());
    made = madeRows();
    ASSERT_EQ(made.size(), expectedOrder().size());

    // A new catalogue shows in the rows made, as many as before, at the same place.
    const int atEnd = bar->value();
    serveCatalogue(catalogue(u"Renamed"_s));
    shown->updateModelList();
    // The update runs in the background, and the rows may still show the old name until the store
    // has finished.
    ASSERT_TRUE(waitUntil([&] { return !catalog->isSyncing(); }));
    made = madeRows();
    // The rows already made stay made; starting again with a batch of 24 would also lose the place
    // in the list.
    EXPECT_EQ(made.size(), expectedOrder().size());
    EXPECT_EQ(text(*made.value(u"model:acme/m45"_s), u"name"_s), u"Renamed"_s);
    EXPECT_EQ(bar->value(), atEnd);
}

TEST_F(AISettingsCard, TheAdvancedLabelsFitInBothLanguages)
{
    // The conversions make the elements VantoLanguage itself, whose rawValue() is needed for the
    // trace and the picture's name.
    for (const VantoLanguage language : {VantoLanguage(VantoLanguage::en), VantoLanguage(VantoLanguage::tr)}) {
        SCOPED_TRACE(language.rawValue().toStdString());
        const std::unique_ptr<VantoAIUnifiedSettingsCard> shown = card(VantoAIConfig::make(VantoAIProvider::ollamaLocal), language);
        show(*shown);
        auto *section = child(*shown, u"advancedSection"_s);
        click(*section, u"disclosureHeader"_s);
        const auto *endpointLabel = child<QLabel>(*section, u"endpointFieldLabel"_s);
        const auto *modelLabel = child<QLabel>(*section, u"modelFieldLabel"_s);
        // Measures the text in the label's own font against the room inside the label, so a longer
        // translation that would be cut off fails here.
        for (const QLabel *label : {endpointLabel, modelLabel})
            EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(label->text()))
                << label->text().toStdString();
        // A short label keeps at least this width even when its text needs less.
        EXPECT_GE(modelLabel->width(), 72);
        // Both fields start at the same place.
        EXPECT_EQ(child(*section, u"endpointField"_s)->mapTo(section, QPoint()).x(),
                  child(*section, u"modelField"_s)->mapTo(section, QPoint()).x());
        save(*section, u"advanced-labels-"_s + language.rawValue());
    }
}

} // namespace CreditsTesting
