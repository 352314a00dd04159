/*
 * Turns the wizard's state into creation requests and runs the wizard's actions against the view
 * model. On submit the state is first validated and expanded into one request per copy; a failure
 * goes back into the state as a message and a step, a success starts a batch. Batch, application
 * inspection and icon download finish later, and their callbacks write the outcome into the state.
 * The submitting and fetching flags are raised before the work starts and lowered in those
 * callbacks. The shared root and the chosen folders pass through normalizedFolder before they are
 * compared.
 */
#include "Parvel/ViewModel/Wizard/WizardSubmission.h"

#include "Parvel/ViewModel/CloneStudioViewModel.h"
#include "ParvelCore/Builder/CloneBundleBuilder.h"
#include "ParvelCore/Model/CloneOptionParser.h"
#include "ParvelCore/Model/ParvelError.h"
#include "ParvelCore/Model/ParvelPaths.h"
#include "VantoKit/Foundation/Localization/VantoText.h"

#include <QDir>
#include <QFutureWatcher>
#include <QPointer>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// Limits the list shown without a search; a search returns its matches uncapped.
constexpr int pickerLimit = 40;

// The copy's data folder and whether it was derived from the shared root.
struct DataFolder {
    // Empty when the copy has neither a folder of its own nor a shared root that differs from the
    // settings' default.
    std::optional<QString> path;
    // A derived folder skips the duplicate check in buildCreateSpecs, and the flag travels on with
    // the request.
    bool isDerived = false;
};

// Expects sharedRoot already normalized, since it is compared as plain text. A folder chosen for
// the copy wins over the shared root.
DataFolder dataFolderOf(const CreateWizardUIState &state, int copy, const QString &sharedRoot, const QString &name,
                        const ParvelSettings &settings)
{
    // value() gives an empty entry past the end of the list, so a short list means no choice for
    // that copy.
    if (const std::optional<QString> &chosen = state.customDataFolders().value(copy))
        return {*chosen, false};
    // A root equal to the default directory counts as no choice. The setting is normalized as
    // well, so a trailing slash does not make the two differ.
    if (sharedRoot.isEmpty() || sharedRoot == normalizedFolder(settings.defaultProfilesDirectoryPath))
        return {};
    // A single copy takes the root itself; several need a subfolder each. With root "/data", a
    // copy named "Mail" among several gets "/data/" plus its sanitized name.
    if (state.instanceCount() == 1)
        return {sharedRoot, true};
    return {sharedRoot + u'/' + ParvelPaths::sanitizeFileName(name), true};
}

// The application becomes the wizard's source, its name the base name.
void adoptApplication(CreateWizardUIState &state, const InstalledApp &app)
{
    state.setSelectedApp(app);
    // Replaces a name typed earlier. Being equal to the application's name, it does not make
    // holdsTypedInput ask before closing.
    state.setCustomBaseName(app.name);
    state.setValidationError(std::nullopt);
}

} // namespace

QString normalizedFolder(const QString &typed)
{
    QString path = typed.trimmed();
    // Empty stays empty, which callers read as no folder set.
    if (path.isEmpty())
        return path;
    // With the home "/home/me", "~/Data" becomes "/home/me/Data". A form such as "~other/Data" is
    // not expanded and stays relative, so dataStoragePathProblem refuses it.
    if (path == u"~"_s || path.startsWith(u"~/"_s))
        path = QDir::homePath() + path.mid(1);
    // Works on the text alone: it drops doubled and trailing slashes and folds "..", but does not
    // look at the disk or follow links.
    return QDir::cleanPath(path);
}

std::optional<QString> dataStoragePathProblem(const QString &typed, VantoLanguage language)
{
    // An empty path passes both checks, because leaving the field blank is allowed.
    const QString root = normalizedFolder(typed);
    if (!root.isEmpty() && QDir::isRelativePath(root))
        return vantoText(u"Data Storage Path must be a full folder path."_s, u"Veri Depolama Yolu tam bir klasör yolu olmalı."_s,
                         language);
    if (!root.isEmpty() && ParvelPaths::isInsideProtectedAppSupport(root))
        return vantoText(u"Data Storage Path cannot be inside "_s + ParvelPaths::protectedAppSupportDisplayPath() + u'.',
                         u"Veri Depolama Yolu "_s + ParvelPaths::protectedAppSupportDisplayPath() + u" içinde olamaz."_s, language);
    return std::nullopt;
}

// Judges the path as it comes, without trimming or expanding it; nullopt means no objection.
std::optional<QString> chosenDataFolderProblem(const QString &path, VantoLanguage language)
{
    if (!ParvelPaths::isInsideProtectedAppSupport(path))
        return std::nullopt;
    const QString dataHome = ParvelPaths::protectedAppSupportDisplayPath();
    return vantoText(u"Do not pick "_s + dataHome + u" — applications keep their own data there."_s,
                     dataHome + u" seçmeyin — uygulamalar kendi verilerini orada tutar."_s, language);
}

// All or nothing: the first problem found ends the build with its message and the wizard step to
// show, and no partial list is returned.
std::variant<WizardValidationFailure, QList<CloneCreateSpec>> buildCreateSpecs(const CreateWizardUIState &state,
                                                                               const ParvelSettings &settings,
                                                                               VantoLanguage language)
{
    // The loop below reads selectedApp()->path for this kind and relies on this check.
    if (state.kind() == CloneKind::appInstance && !state.selectedApp())
        return WizardValidationFailure{vantoText(u"Select a source application first (Step 1)."_s,
                                                 u"Önce klonlanacak bir uygulama seçin (1. Adım)."_s, language),
                                       0};
    if (state.kind() == CloneKind::webApp) {
        // Called for its exception alone. The result is dropped, and the request carries the
        // address as typed.
        try {
            CloneBundleBuilder::normalizeWebURL(state.webURL());
        } catch (const ParvelError &error) {
            return WizardValidationFailure{error.localizedDescription(language), 0};
        }
    }
    // The shared root is checked and used in one form: trimmed, "~" expanded, full.
    if (const std::optional<QString> problem = dataStoragePathProblem(state.sharedDataRootPath(), language))
        return WizardValidationFailure{*problem, 2};
    const QString sharedRoot = normalizedFolder(state.sharedDataRootPath());

    const QList<EnvVarEntry> environment = CloneOptionParser::parseKeyValuePairs(state.envVarsText());
    // A notice that does not refuse is passed over here, and the build goes on.
    if (const VariablesNotice notice = variablesNotice(environment, language); notice.refuses)
        return WizardValidationFailure{notice.text, 2};
    const QStringList arguments = CloneOptionParser::parseCLIArguments(state.cliArgsText());
    const QList<EnvVarEntry> infoPlist = CloneOptionParser::parseKeyValuePairs(state.infoPlistOverridesText());
    CloneProxyConfig proxy = state.proxy();
    // Text that does not parse as a port leaves the port already in the proxy settings.
    if (const std::optional<int> port = CloneProxyConfig::parsePort(state.proxyPortText()))
        proxy.port = *port;
    const QString base = state.effectiveBaseName();
    const int count = state.instanceCount();
    const bool isWeb = state.kind() == CloneKind::webApp;

    QList<CloneCreateSpec> requests;
    QSet<QString> folders;
    for (int copy = 0; copy < count; ++copy) {
        // A single copy is labelled by the icon's badge text, several by their own labels. An
        // entry beyond the list reads as empty.
        const QString label = (count == 1 ? state.iconStyle().badgeText : state.customLabels().value(copy)).trimmed();
        CloneCreateSpec request;
        request.kind = state.kind();
        // With base "Mail", a single copy without a label becomes "Mail Clone", one labelled
        // "Work" becomes "Mail — Work", and an unlabelled third of several becomes "Mail — 3".
        request.name = label.isEmpty() && count == 1
                        ? vantoText(base + u" Clone"_s, base + u" Klonu"_s, language)
                        : base + u" — "_s + (label.isEmpty() ? QString::number(copy + 1) : label);
        if (isWeb) {
            request.webURL = state.webURL();
            request.webUserAgent = userAgentString(state.webUserAgentPreset());
        } else {
            request.sourceAppPath = state.selectedApp()->path;
        }
        request.strategy = state.strategy();
        request.outputDirectory = settings.defaultOutputDirectoryPath;
        // Needs request.name, which names the subfolder, so it has to follow the naming above.
        const DataFolder folder = dataFolderOf(state, copy, sharedRoot, request.name, settings);
        request.customProfileDirectory = folder.path;
        request.customProfileDirectoryIsDerived = folder.isDerived;
        // Folders derived from the shared root never clash: the engine tells them apart.
        if (folder.path && !folder.isDerived) {
            // Normalized so that "/data/a" and "/data/a/" count as the same folder.
            const QString key = QDir::cleanPath(normalizedFolder(*folder.path));
            if (folders.contains(key))
                return WizardValidationFailure{vantoText(u"Two copies cannot use the same data folder: "_s + *folder.path,
                                                         u"İki kopya aynı veri klasörünü kullanamaz: "_s + *folder.path, language),
                                               0};
            folders.insert(key);
        }
        request.iconStyle = state.iconStyle();
        // Overrides the shared style just copied. The number that stands in for a missing label
        // goes into the name only; the badge stays empty.
        request.iconStyle.badgeText = label;
        // Colours go round the palette: if it had 6 entries, the seventh copy would get the first
        // again. The palette must not be empty, or the remainder divides by zero.
        request.iconStyle.badgeColorHex = IconStyleConfig::presetPaletteHexes().at(copy % IconStyleConfig::presetPaletteHexes().size());
        request.dockEffects = state.dockEffects();
        request.appearance = state.appearance();
        request.keepDockProxy = state.keepDockProxy();
        request.autoRestartOnExit = state.autoRestartOnExit();
        request.eraseDataOnExit = state.eraseDataOnExit();
        request.isolateHomeAndKeyring = state.isolateHomeAndKeyring();
        request.customArguments = arguments;
        request.environmentVariables = environment;
        request.infoPlistOverrides = infoPlist;
        request.enableOpenWithAndURLForwarding = state.enableOpenWithAndURLForwarding();
        request.proxy = proxy;
        // Comes from the application's settings, not from the wizard.
        request.withDesktopEntry = settings.addDesktopEntries;
        request.addToDock = state.addToDock();
        requests.append(request);
    }
    return requests;
}

void submitCreation(CreateWizardUIState &state, CloneStudioViewModel &viewModel)
{
    // Drops the message of an earlier attempt, so a corrected form does not keep showing it.
    state.setValidationError(std::nullopt);
    auto built = buildCreateSpecs(state, viewModel.settings(), viewModel.language());
    if (const auto *failure = std::get_if<WizardValidationFailure>(&built)) {
        state.setValidationError(failure->message);
        // Leads the user to the step with the problem: 0 for source, address or clashing folders,
        // 2 for the storage path or variables.
        state.setStep(failure->step);
        return;
    }
    state.setSubmitting(true);
    const StudioTaskOf<QList<CloneInstance>> batch = viewModel.createBatchClones(std::get<QList<CloneCreateSpec>>(built));
    // Owned by the wizard's state: a wizard closed meanwhile hears nothing of its batch.
    auto *watcher = new QFutureWatcher<QList<CloneInstance>>(&state);
    // The view model may be gone when the batch ends; the pointer then reads null and the callback
    // stops.
    QPointer<CloneStudioViewModel> model = &viewModel;
    // The state is also the context object, so the connection ends with it and the captured
    // reference is not used after its destruction.
    QObject::connect(watcher, &QFutureWatcherBase::finished, &state, [&state, watcher, model] {
        // Deferred, because the watcher is still emitting this signal and its result is read
        // below.
        watcher->deleteLater();
        state.setSubmitting(false);
        // The count is tested before result(), because a cancelled or failed batch can finish
        // without one.
        const bool madeAny = watcher->future().isValid() && watcher->future().resultCount() > 0 && !watcher->result().isEmpty();
        // When nothing was made the wizard stays open, ready for another try.
        if (!madeAny || !model)
            return;
        model->setSelectedSection(CloneSidebarSection::allClones);
        model->setShowCreateWizard(false);
    });
    // Set after connecting, so a batch that finishes at once is still noticed.
    watcher->setFuture(batch);
}

bool mayCloseWizard(const CreateWizardUIState &state, CloneStudioViewModel &viewModel)
{
    // The user is asked only when there is typed input to lose.
    return !state.holdsTypedInput() || viewModel.confirmDiscardingWizardInput();
}

void browseApplication(CreateWizardUIState &state, CloneStudioViewModel &viewModel)
{
    const std::optional<QString> bundle =
        viewModel.askForLocation({Prompts::OpenPanel::Choose::applicationBundle, {}, {}, {}});
    // No location was chosen, so the state stays as it was.
    if (!bundle)
        return;
    // Replaces an earlier selection on success; without a result the earlier selection and message
    // remain.
    whenFinished(state, viewModel.inspectApplication(*bundle), [&state](const std::optional<InstalledApp> &app) {
        if (app)
            adoptApplication(state, *app);
    });
}

void fetchSiteIcon(CreateWizardUIState &state, CloneStudioViewModel &viewModel)
{
    // One download at a time: a further request is ignored until the flag is lowered.
    if (state.isFetchingFavicon())
        return;
    state.setFetchingFavicon(true);
    const VantoLanguage l = viewModel.language();
    whenFinished(state, viewModel.fetchSiteIcon(state.webURL()), [&state, l](const std::optional<QString> &saved) {
        if (saved) {
            // Read when the download ends, not when it starts, so style edits made meanwhile
            // survive and just the image path changes.
            IconStyleConfig style = state.iconStyle();
            style.customIconImagePath = *saved;
            state.setIconStyle(style);
            state.setValidationError(std::nullopt);
        } else {
            state.setValidationError(vantoText(u"Could not download site icon — check URL or pick an icon manually."_s,
                                               u"Site ikonu indirilemedi — adresi kontrol edin veya elle ikon seçin."_s, l));
        }
        // Lowered after success and failure alike; otherwise the check at the top would block
        // later downloads.
        state.setFetchingFavicon(false);
    });
}

void preselectApplication(CreateWizardUIState &state, CloneStudioViewModel &viewModel, const QString &path)
{
    // An application already listed is adopted at once; inspection is needed for other paths only.
    for (const InstalledApp &app : viewModel.installedApps())
        if (app.path == path)
            return adoptApplication(state, app);
    whenFinished(state, viewModel.inspectApplication(path), [&state](const std::optional<InstalledApp> &app) {
        // The user may have picked an application while the inspection ran, and that choice
        // stands.
        if (app && !state.selectedApp())
            adoptApplication(state, *app);
    });
}

QList<InstalledApp> filterPickerApps(const QList<InstalledApp> &installedApps, const QString &search)
{
    const QString query = search.trimmed().toLower();
    if (query.isEmpty())
        return installedApps.mid(0, pickerLimit);
    QList<InstalledApp> kept;
    // Matches anywhere in the name or the bundle identifier, ignoring case, and keeps the order of
    // the input: " MAIL " finds "Webmail".
    for (const InstalledApp &app : installedApps)
        if (app.name.toLower().contains(query) || app.bundleIdentifier.toLower().contains(query))
            kept.append(app);
    return kept;
}
