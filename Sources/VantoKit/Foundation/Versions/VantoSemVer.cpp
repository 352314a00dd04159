/*
 * Reads, steps and compares three-part versions so that a release moves by one step at a time.
 * Text goes through parsing(), and parse() turns its empty result into an exception. After ruling
 * out a downgrade, validateTransition() asks bumped() for the one version the requested step may
 * reach; the checks after that only pick which error to throw.
 */
#include "VantoKit/Foundation/Versions/VantoSemVer.h"

#include <QRegularExpression>

#include <limits>

namespace {

constexpr qint64 kLargest = std::numeric_limits<qint64>::max();

// A decimal integer with an optional sign and leading zeros that is not negative and fits
// 64 bits; "-0" reads as 0.
std::optional<qint64> parsePart(QStringView piece)
{
    bool negative = false;
    if (!piece.isEmpty() && (piece.front() == QLatin1Char('+') || piece.front() == QLatin1Char('-'))) {
        negative = piece.front() == QLatin1Char('-');
        piece = piece.mid(1);
    }
    if (piece.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : piece) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        const int digit = c.unicode() - '0';
        // Tested before multiplying, because signed overflow is undefined. For digit 8 the limit
        // is 922337203685477579, so 9223372036854775808 is refused at its last digit; for digit 7
        // it is 922337203685477580, so the largest value itself still passes.
        if (value > (kLargest - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    if (negative && value != 0)
        return std::nullopt;
    return value;
}

// `to` is above `from` by 2 or more; exact over the whole 64-bit range.
bool exceedsByTwoOrMore(qint64 from, qint64 to)
{
    // The difference is taken unsigned since a signed one could overflow between a very low and a
    // very high part; the first test keeps it from wrapping.
    return to > from && quint64(to) - quint64(from) >= 2;
}

const auto semVerKeys = [](auto &v, auto &&field) {
    field(QStringLiteral("major"), v.major);
    field(QStringLiteral("minor"), v.minor);
    field(QStringLiteral("patch"), v.patch);
};

} // namespace

VantoSemVer::VantoSemVer(qint64 major, qint64 minor, qint64 patch)
    : major(std::max<qint64>(major, 0))
    , minor(std::max<qint64>(minor, 0))
    , patch(std::max<qint64>(patch, 0))
{
}

std::optional<VantoSemVer> VantoSemVer::parsing(const QString &text)
{
    static const QRegularExpression leadingV(QStringLiteral("^[vV]"));
    QString trimmed = text.trimmed();
    // Only one letter goes, and only after trimming, so "vv1.2.3" and "v 1.2.3" both fail in
    // parsePart().
    trimmed.remove(leadingV);
    const QStringList pieces = trimmed.split(QLatin1Char('.'));
    // Empty pieces are kept by the split: "1..3" passes this count and is refused by parsePart()
    // instead.
    if (pieces.size() != 3)
        return std::nullopt;
    std::optional<qint64> parts[3];
    for (int i = 0; i < 3; ++i)
        if (!(parts[i] = parsePart(pieces[i])))
            return std::nullopt;
    return VantoSemVer(*parts[0], *parts[1], *parts[2]);
}

VantoSemVer VantoSemVer::parse(const QString &text)
{
    if (auto version = parsing(text))
        return *version;
    throw VantoSemVerError::invalidFormat(text);
}

VantoSemVer VantoSemVer::bumped(VantoVersionBumpKind kind) const
{
    // Called only for the part that rises, so 1.2 with the largest patch can still take a minor
    // step to 1.3.0.
    const auto raised = [&](qint64 part) {
        if (part == kLargest)
            throw VantoSemVerError::bumpOverflow(kind, description());
        return part + 1;
    };
    switch (kind) {
    case VantoVersionBumpKind::build: return VantoSemVer(major, minor, patch);
    case VantoVersionBumpKind::patch: return VantoSemVer(major, minor, raised(patch));
    case VantoVersionBumpKind::minor: return VantoSemVer(major, raised(minor), 0);
    case VantoVersionBumpKind::major: return VantoSemVer(raised(major), 0, 0);
    }
    return *this;
}

void VantoSemVer::validateTransition(const VantoSemVer &from, const VantoSemVer &to, VantoVersionBumpKind kind)
{
    if (to < from)
        throw VantoSemVerError::downgradeNotAllowed(from.description(), to.description());
    try {
        if (to == from.bumped(kind))
            return;
    } catch (const VantoSemVerError &) {
        // No version lies one such step above `from`: `to` cannot be it.
    }
    // A lower part counts only while the parts above it are equal. For a minor step, 1.2.3 to
    // 1.4.0 is a jump, but 1.2.3 to 1.3.5 moves minor by just 1 and ends as unexpectedBumpKind.
    if (exceedsByTwoOrMore(from.major, to.major) ||
        (from.major == to.major && exceedsByTwoOrMore(from.minor, to.minor)) ||
        (from.major == to.major && from.minor == to.minor && exceedsByTwoOrMore(from.patch, to.patch)))
        throw VantoSemVerError::multiStepJumpBlocked(from.description(), to.description());
    throw VantoSemVerError::unexpectedBumpKind(kind, from.description(), to.description());
}

QString VantoSemVer::description() const
{
    return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(patch);
}

VantoSemVer VantoSemVer::fromJson(const Json::Reader &reader)
{
    reader.require({u"major", u"minor", u"patch"});
    return Json::readFields<VantoSemVer>(reader, semVerKeys);
}

QJsonObject VantoSemVer::toJson() const { return Json::writeFields(*this, semVerKeys); }
