#pragma once

#include "Platform/Formats/Json.h"

// The step of one release.
enum class VantoVersionBumpKind : quint8 {
    build, // a new build of the same version
    patch, // patch + 1
    minor, // minor + 1, patch 0
    major, // major + 1, minor 0, patch 0
};

inline constexpr Json::EnumNames<VantoVersionBumpKind, 4> vantoVersionBumpKindNames{{{
    {VantoVersionBumpKind::build, "build"},
    {VantoVersionBumpKind::patch, "patch"},
    {VantoVersionBumpKind::minor, "minor"},
    {VantoVersionBumpKind::major, "major"},
}}};
