#pragma once

#include "Platform/Desktop/Dock.h"

#include <QStringList>

#include <optional>

// A dock the test shapes: none at all, a list that cannot be read, or one that refuses
// changes. Installed as the process's dock while it lives.
class FakeDock final : public Platform::Dock {
public:
    FakeDock() { Platform::Dock::setCurrent(this); }
    ~FakeDock() override { Platform::Dock::setCurrent(nullptr); }
    FakeDock(const FakeDock &) = delete;
    FakeDock &operator=(const FakeDock &) = delete;

    bool isAvailable() const override { return available; }
    std::optional<QStringList> favorites() const override { return available ? list : std::nullopt; }
    std::optional<QString> setFavorites(const QStringList &ids) override
    {
        ++writes;
        if (refusal)
            return refusal;
        list = ids;
        return std::nullopt;
    }

    bool available = true;
    // Nothing: a value that is not a list of names.
    std::optional<QStringList> list = QStringList();
    std::optional<QString> refusal;
    int writes = 0;
};
