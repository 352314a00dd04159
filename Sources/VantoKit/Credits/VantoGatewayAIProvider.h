#pragma once

#include "Platform/Formats/Json.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

// One AI provider the gateway offers. Every key is required.
struct VantoGatewayAIProvider {
    QString id = {};
    QString name = {};
    QString description = {};
    QString status = {};
    double priceMultiplier = 0;    // price_multiplier
    double holdUSD = 0;            // hold_usd
    QStringList models = {};

    static VantoGatewayAIProvider fromJson(const Json::Reader &reader);
    QJsonObject toJson() const;

    friend bool operator==(const VantoGatewayAIProvider &, const VantoGatewayAIProvider &) = default;
};
