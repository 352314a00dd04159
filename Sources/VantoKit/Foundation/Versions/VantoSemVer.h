#pragma once

#include "Platform/Formats/Json.h"
#include "VantoKit/Foundation/Versions/VantoSemVerError.h"
#include "VantoKit/Foundation/Versions/VantoVersionBumpKind.h"

#include <QHashFunctions>
#include <QString>

#include <compare>
#include <optional>

// A three-part semantic version, ordered by major, then minor, then patch.
struct VantoSemVer {
    qint64 major = 0;
    qint64 minor = 0;
    qint64 patch = 0;

    VantoSemVer() = default;
    // Negative parts become 0.
    VantoSemVer(qint64 major, qint64 minor, qint64 patch);

    // "1.2.3", "v1.2.3", " 01.002.3 " or "+1.2.3"; nothing for anything that is not a plain
    // three-part version (no suffixes, no negative parts, each part within 64 bits).
    static std::optional<VantoSemVer> parsing(const QString &text);
    // As parsing(), but throws VantoSemVerError::invalidFormat with the text as passed.
    static VantoSemVer parse(const QString &text);

    // The version after one release step. Throws VantoSemVerError::bumpOverflow when the part
    // to raise already holds the largest 64-bit integer.
    VantoSemVer bumped(VantoVersionBumpKind kind) const;

    // Admits only single-step releases: throws VantoSemVerError for a downgrade, a jump of
    // two or more in one part, or a step other than the one requested.
    static void validateTransition(const VantoSemVer &from, const VantoSemVer &to, VantoVersionBumpKind kind);

    QString description() const;

    // All three members are required; the numbers are taken as they stand.
    static VantoSemVer fromJson(const Json::Reader &reader);
    QJsonObject toJson() const;

    friend bool operator==(const VantoSemVer &, const VantoSemVer &) = default;
    friend std::strong_ordering operator<=>(const VantoSemVer &, const VantoSemVer &) = default;
};

inline size_t qHash(const VantoSemVer &version, size_t seed = 0)
{
    return qHashMulti(seed, version.major, version.minor, version.patch);
}
