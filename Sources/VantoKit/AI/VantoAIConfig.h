#pragma once

#include "VantoKit/AI/VantoAIProvider.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// How a host's chat requests are served: the provider, the full chat address and the model.
struct VantoAIConfig {
    VantoAIProvider provider = VantoAIProvider::ollamaLocal;
    QString endpointURL;
    QString model;

    // A missing endpoint or model takes the provider's default; given values are kept as they are.
    static VantoAIConfig make(VantoAIProvider provider, const std::optional<QString> &endpointURL = std::nullopt,
                              const std::optional<QString> &model = std::nullopt);

    // Strict: all three keys, with their types and a known provider, or Json::DecodeError.
    static VantoAIConfig fromJson(const QJsonObject &object);
    QJsonObject toJson() const;

    friend bool operator==(const VantoAIConfig &, const VantoAIConfig &) = default;
};
