// The credits views over the process's account store. The gateway and the account folder are
// the ones the kit reads from its environment (TAVENMOOR_API_URL, TAVENMOOR_ACCOUNT_DIR), so
// a test points them at its own server and folder.
#include "ProbeCommands.h"

#include "VantoKit/Credits/VantoCreditsAccountStore.h"
#include "VantoKit/CreditsUI/VantoAppBudgetEditorBlock.h"
#include "VantoKit/CreditsUI/VantoAppBudgetSummaryBlock.h"
#include "VantoKit/CreditsUI/VantoCreditsAuthBlock.h"
#include "VantoKit/CreditsUI/VantoCreditsHeaderPill.h"
#include "VantoKit/CreditsUI/VantoCreditsWalletPopover.h"
#include "VantoKit/Foundation/Design/VantoGlassTokens.h"

#include <QEventLoop>
#include <QFutureWatcher>

namespace ProbeCommands {
using namespace Qt::StringLiterals;

namespace {

// Applied in blockOnGround(); the pill and the wallet popover are not given this width.
constexpr int blockWidth = 324;

// The store after one refresh from the gateway, so a view shows the account as it is; a
// view that refreshes when shown finds it fresh and asks nothing more.
VantoCreditsAccountStore &refreshedStore()
{
    VantoCreditsAccountStore &store = VantoCreditsAccountStore::shared();
    QFutureWatcher<void> watcher;
    QEventLoop loop;
    // Connected before the future is set, so the end of the refresh cannot slip by unseen.
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    // Only the end of the refresh matters here, so the future is taken as one without a result;
    // how it went is read from the store afterwards.
    watcher.setFuture(QFuture<void>(store.refresh()));
    if (!watcher.isFinished())
        loop.exec();
    return store;
}

// --lang L when given; `ok` is false for an unknown code.
std::optional<VantoLanguage> languageOption(const QStringList &options, bool &ok)
{
    // An empty result has two meanings, no option or an unknown code, and only `ok` tells them
    // apart. Callers must check it before they use the language.
    ok = true;
    if (!options.contains(u"--lang"_s))
        return std::nullopt;
    const std::optional<VantoLanguage> language = VantoLanguage::fromRawValue(option(options, u"--lang"_s));
    if (!language) {
        fail(u"unknown language"_s);
        ok = false;
    }
    return language;
}

// Gives fixed words for the output, independent of the interface language. The disconnected case
// leaves the switch and shares the final return with any value outside the listed ones.
QString healthName(VantoCreditsHealthStatus health)
{
    switch (health) {
    case VantoCreditsHealthStatus::healthy:
        return u"healthy"_s;
    case VantoCreditsHealthStatus::warning:
        return u"warning"_s;
    case VantoCreditsHealthStatus::critical:
        return u"critical"_s;
    case VantoCreditsHealthStatus::disconnected:
        break;
    }
    return u"disconnected"_s;
}

// The health line is always printed, the error line only when the store holds an error, so a
// missing line means there was none.
void printAccount(const VantoCreditsAccountStore &store)
{
    print(u"health: "_s + healthName(store.healthStatus()));
    if (const std::optional<QString> error = store.lastError())
        print(u"last error: "_s + *error);
}

// A block at the popover's inner width on the studio's ground.
ShownView blockOnGround(QWidget *block, const VantoCreditsAccountStore &store)
{
    block->setFixedWidth(blockWidth);
    // The store is captured by reference and read when the function is called, so the output shows
    // its state at that moment. The reference must outlive the view, which the shared store passed
    // by the callers does.
    return {onGround(block), [&store] { printAccount(store); }};
}

// Like the other views here, it checks the language before it refreshes the store, so a bad code
// ends with an empty view and no request to the gateway.
ShownView creditsPill(const QStringList &options)
{
    bool ok = false;
    const std::optional<VantoLanguage> language = languageOption(options, ok);
    if (!ok)
        return {};
    VantoCreditsAccountStore &store = refreshedStore();
    // The language may be empty here and is passed on as it is, while the budget and sign-in views
    // replace an empty one with the current language.
    return {onGround(new VantoCreditsHeaderPill(store, VantoGlassTokens::accentViolet(), language)),
            [&store] { printAccount(store); }};
}

ShownView wallet(const QStringList &options)
{
    bool ok = false;
    const std::optional<VantoLanguage> language = languageOption(options, ok);
    if (!ok)
        return {};
    VantoCreditsAccountStore &store = refreshedStore();
    // The popover is returned as it is, without the ground the other views are placed on.
    return {new VantoCreditsWalletPopover(store, VantoGlassTokens::accentViolet(), language),
            [&store] { printAccount(store); }};
}

ShownView budgetSummary(const QStringList &options)
{
    bool ok = false;
    // The fallback also covers an unknown code, so the language alone looks valid in that case;
    // the check of `ok` below is what stops the command.
    const VantoLanguage language = languageOption(options, ok).value_or(VantoLanguage::current());
    if (!ok)
        return {};
    VantoCreditsAccountStore &store = refreshedStore();
    // This block is given the name, budget and warnings rather than the store, so the refresh has
    // to be complete before it is built.
    return blockOnGround(new VantoAppBudgetSummaryBlock(store.currentAppName(), store.currentAppBudget(),
                                                        store.budgetWarnings(), language),
                         store);
}

ShownView budgetEditor(const QStringList &options)
{
    bool ok = false;
    const VantoLanguage language = languageOption(options, ok).value_or(VantoLanguage::current());
    if (!ok)
        return {};
    VantoCreditsAccountStore &store = refreshedStore();
    auto *editor = new VantoAppBudgetEditorBlock(store, language);
    // The editor is new and this is its only toggle, so --open changes it once from its initial
    // state.
    if (flag(options, u"--open"_s))
        editor->toggle();
    return blockOnGround(editor, store);
}

// Shows the sign-in block in the state the flags describe, so each part can be pictured without a
// click.
ShownView signIn(const QStringList &options)
{
    bool ok = false;
    const VantoLanguage language = languageOption(options, ok).value_or(VantoLanguage::current());
    if (!ok)
        return {};
    VantoCreditsAccountStore &store = refreshedStore();
    auto *block =
        new VantoCreditsAuthBlock(store, VantoGlassTokens::accentViolet(), language, flag(options, u"--compact"_s));
    VantoCreditsAuthUIState &state = block->uiState();
    // Signed in, the options are under "Switch Account".
    state.setShowReconnectOptions(flag(options, u"--switch-account"_s));
    state.setShowOtherOptions(flag(options, u"--other-options"_s));
    state.setShowManualToken(flag(options, u"--connection-code"_s));
    return blockOnGround(block, store);
}

// Registers the five views during static initialisation. The shared text ends each usage line, so
// it starts with the option they all take and goes on with the description.
const bool creditsViewCommandsRegistered = [] {
    const QString common = u"[--lang L]   (the account from TAVENMOOR_API_URL and TAVENMOOR_ACCOUNT_DIR; prints "
                           u"\"health: …\" and any \"last error: …\")"_s;
    addView(u"credits-pill"_s, u"credits-pill "_s + common, creditsPill);
    addView(u"credits-wallet"_s, u"credits-wallet "_s + common, wallet);
    addView(u"credits-budget-summary"_s, u"credits-budget-summary "_s + common, budgetSummary);
    addView(u"credits-budget-editor"_s, u"credits-budget-editor [--open] "_s + common, budgetEditor);
    addView(u"credits-sign-in"_s,
            u"credits-sign-in [--compact] [--switch-account] [--other-options] [--connection-code] "_s + common,
            signIn);
    return true;
}();

} // namespace

} // namespace ProbeCommands
