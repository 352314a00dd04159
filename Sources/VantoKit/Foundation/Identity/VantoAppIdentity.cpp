/*
 * Maps the suite's applications to and from text and finds out which of them is running. One table
 * pairs each case with its raw identifier and serves the listing, the exact lookup and the name of
 * a case. Looser names go through resolve(), which reduces them to bare lower-case text and tries
 * the aliases before that exact lookup. current() feeds resolve() one description of the process
 * after another until one is recognised.
 */
#include "VantoKit/Foundation/Identity/VantoAppIdentity.h"
#include "Platform/Text/Characters.h"

#include "Platform/Processes/Processes.h"
#include "Platform/System/Bundle.h"


#include <array>
#include <utility>

namespace {

// A new case needs an entry here, a place in the enum and a higher caseCount. Its text must
// consist of lower-case letters or digits: resolve() strips everything else from a name before
// comparing, so an identifier with a hyphen or a capital could never be found that way. The
// entries stand in the order of the enum.
constexpr Json::EnumNames<VantoAppIdentity::Case, VantoAppIdentity::caseCount> kIdentityNames{{{
    {VantoAppIdentity::quenmor, "quenmor"},
    {VantoAppIdentity::tandelPlus, "tandelplus"},
    {VantoAppIdentity::wickle, "wickle"},
    {VantoAppIdentity::fethrow, "fethrow"},
    {VantoAppIdentity::olbrisk, "olbrisk"},
    {VantoAppIdentity::marnith, "marnith"},
    {VantoAppIdentity::culvane, "culvane"},
    {VantoAppIdentity::drissel, "drissel"},
    {VantoAppIdentity::ombreth, "ombreth"},
    {VantoAppIdentity::mirelStudio, "mirelstudio"},
    {VantoAppIdentity::skathe, "skathe"},
    {VantoAppIdentity::hollivar, "hollivar"},
    {VantoAppIdentity::brastel, "brastel"},
    {VantoAppIdentity::yennock, "yennock"},
    {VantoAppIdentity::glimmory, "glimmory"},
    {VantoAppIdentity::thrapsen, "thrapsen"},
    {VantoAppIdentity::dunmarrow, "dunmarrow"},
    {VantoAppIdentity::pondrel, "pondrel"},
    {VantoAppIdentity::vessock, "vessock"},
    {VantoAppIdentity::orlavin, "orlavin"},
    {VantoAppIdentity::kestrune, "kestrune"},
    {VantoAppIdentity::lumbrey, "lumbrey"},
    {VantoAppIdentity::fardwin, "fardwin"},
    {VantoAppIdentity::thessin, "thessin"},
    {VantoAppIdentity::crevant, "crevant"},
    {VantoAppIdentity::ysmoral, "ysmoral"},
    {VantoAppIdentity::quilbrin, "quilbrin"},
    {VantoAppIdentity::harrowin, "harrowin"},
    {VantoAppIdentity::nodvane, "nodvane"},
    {VantoAppIdentity::sellark, "sellark"},
    {VantoAppIdentity::parvel, "parvel"},
    {VantoAppIdentity::murlow, "murlow"},
    {VantoAppIdentity::cadrenne, "cadrenne"},
    {VantoAppIdentity::flintrel, "flintrel"},
    {VantoAppIdentity::gorvish, "gorvish"},
    {VantoAppIdentity::aubrel, "aubrel"},
    {VantoAppIdentity::tamsock, "tamsock"},
    {VantoAppIdentity::vireth, "vireth"},
    {VantoAppIdentity::lorrow, "lorrow"},
    {VantoAppIdentity::bexlan, "bexlan"},
    {VantoAppIdentity::corvath, "corvath"},
    {VantoAppIdentity::pellory, "pellory"},
    {VantoAppIdentity::simbrel, "simbrel"},
    {VantoAppIdentity::dathrune, "dathrune"},
    {VantoAppIdentity::wendrick, "wendrick"},
    {VantoAppIdentity::ulvane, "ulvane"},
    {VantoAppIdentity::cobbrith, "cobbrith"},
    {VantoAppIdentity::rhoskel, "rhoskel"},
    {VantoAppIdentity::mallivar, "mallivar"},
    {VantoAppIdentity::grimtholl, "grimtholl"},
    {VantoAppIdentity::kilnor, "kilnor"},
    {VantoAppIdentity::sorrelin, "sorrelin"},
    {VantoAppIdentity::dravon, "dravon"},
    {VantoAppIdentity::haskrith, "haskrith"},
    {VantoAppIdentity::peltrow, "peltrow"},
    {VantoAppIdentity::zandrel, "zandrel"},
    {VantoAppIdentity::brovik, "brovik"},
    {VantoAppIdentity::tormeth, "tormeth"},
    {VantoAppIdentity::vaskel, "vaskel"},
    {VantoAppIdentity::ordwisk, "ordwisk"},
    {VantoAppIdentity::fennrick, "fennrick"},
    {VantoAppIdentity::jastrel, "jastrel"},
    {VantoAppIdentity::kovarn, "kovarn"},
    {VantoAppIdentity::lithmere, "lithmere"},
    {VantoAppIdentity::quarrow, "quarrow"},
    {VantoAppIdentity::bindlemor, "bindlemor"},
    {VantoAppIdentity::stavren, "stavren"},
    {VantoAppIdentity::nethrin, "nethrin"},
    {VantoAppIdentity::yorvane, "yorvane"},
    {VantoAppIdentity::cragmell, "cragmell"},
    {VantoAppIdentity::paskrel, "paskrel"},
    {VantoAppIdentity::welkrath, "welkrath"},
    {VantoAppIdentity::droverth, "droverth"},
    {VantoAppIdentity::tessmark, "tessmark"},
    {VantoAppIdentity::umbrith, "umbrith"},
    {VantoAppIdentity::farrowin, "farrowin"},
    {VantoAppIdentity::glennock, "glennock"},
    {VantoAppIdentity::rasktor, "rasktor"},
    {VantoAppIdentity::hovrel, "hovrel"},
    {VantoAppIdentity::mordwick, "mordwick"},
    {VantoAppIdentity::selvarn, "selvarn"},
    {VantoAppIdentity::trudmere, "trudmere"},
}}};

// Other names the suite's applications go by, in the form resolve() reduces names to.
constexpr std::array<std::pair<const char *, VantoAppIdentity::Case>, 5> kAliases{{
    {"velmorrow", VantoAppIdentity::brovik},        // the agent browser's former name
    {"wickleandbrash", VantoAppIdentity::wickle},   // the photo-metadata cleaner's long name
    {"wicklebrash", VantoAppIdentity::wickle},
    {"tandel", VantoAppIdentity::tandelPlus},       // the cut-and-paste tool without its edition
    {"mirel", VantoAppIdentity::mirelStudio},       // the notes tool without its edition
}};

} // namespace

// The reference is to a constant that lives as long as the program, so callers may keep it.
const Json::EnumNames<VantoAppIdentity::Case, VantoAppIdentity::caseCount> &VantoAppIdentity::names()
{
    return kIdentityNames;
}

QList<VantoAppIdentity> VantoAppIdentity::allCases()
{
    QList<VantoAppIdentity> result;
    // Each case turns into an identity through the class's implicit constructor.
    for (Case value : kIdentityNames.allCases())
        result.append(value);
    return result;
}

QString VantoAppIdentity::rawValue() const { return kIdentityNames.name(m_case); }

std::optional<VantoAppIdentity> VantoAppIdentity::fromRawValue(const QString &text)
{
    // The text is not reduced first, so "Wickle" is not accepted here although resolve() takes it.
    if (auto value = kIdentityNames.parse(text))
        return VantoAppIdentity(*value);
    return std::nullopt;
}

// For example, "suite.Wickle & Brash" gives the piece "Wickle & Brash", then "wickle & brash",
// then "wicklebrash", which is an alias of wickle. "Tandel Plus" becomes "tandelplus", matches no
// alias and is found among the raw identifiers.
std::optional<VantoAppIdentity> VantoAppIdentity::resolve(const QString &name)
{
    // Skipping empty parts lets a name with a trailing dot, such as "Wickle.", still give
    // "Wickle". An empty name or one made of dots has no pieces; the name itself is then used,
    // reduces to empty text and matches nothing.
    const QStringList pieces = name.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    const QString lowered = (pieces.isEmpty() ? name : pieces.last()).toLower();
    QString reduced;
    // Works on whole code points, because a letter outside the basic plane takes two QChars and
    // neither half would count as a letter by itself.
    for (char32_t scalar : lowered.toUcs4())
        if (Platform::isLetterMarkOrDigit(scalar))
            reduced += QString::fromUcs4(&scalar, 1);
    // An alias must equal the whole reduced text, so "tandelplus" is not caught by "tandel". No
    // alias is also a raw identifier, so trying the aliases first hides no case; a new alias
    // should keep to that.
    for (const auto &[alias, identity] : kAliases)
        if (reduced == QLatin1String(alias))
            return VantoAppIdentity(identity);
    return fromRawValue(reduced);
}

std::optional<VantoAppIdentity> VantoAppIdentity::current()
{
    const Platform::Bundle bundle = Platform::Bundle::main();
    const QString identifier = bundle.identifier();
    // An identifier that is present but not recognised does not end the search: the bundle's names
    // are tried next.
    if (!identifier.isEmpty())
        if (auto identity = resolve(identifier))
            return identity;
    // The order matters when the two names differ: the display name wins if it resolves. A missing
    // key and an unrecognised name both lead on to the next one.
    for (const QString &key : {QStringLiteral("CFBundleDisplayName"), QStringLiteral("CFBundleName")})
        if (const std::optional<QString> name = bundle.infoString(key))
            if (auto identity = resolve(*name))
                return identity;
    // The last resort, so a process whose name is not recognised either has no identity and the
    // result is empty.
    return resolve(Platform::currentProcessName());
}
