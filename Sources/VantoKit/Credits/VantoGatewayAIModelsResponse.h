#pragma once

#include "VantoKit/Credits/VantoGatewayAIProvider.h"

#include <QList>

// The gateway's reply listing its AI providers. Every key is required; the unit is kept as
// sent, without clamping.
struct VantoGatewayAIModelsResponse {
    qint64 creditUnitMicros = 0;    // credit_unit_micros
    QList<VantoGatewayAIProvider> providers = {};
    QStringList aliases = {};

    static VantoGatewayAIModelsResponse fromJson(const Json::Reader &reader);
    QJsonObject toJson() const;

    friend bool operator==(const VantoGatewayAIModelsResponse &, const VantoGatewayAIModelsResponse &) = default;
};
