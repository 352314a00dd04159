#pragma once

#include "Platform/Formats/Json.h"

#include <QJsonObject>
#include <QMap>
#include <QString>

#include <optional>

// A language pack document in its structured form. Only `strings` and `templates` feed the
// catalogs; a language's names and direction always come from VantoLanguage.
struct VantoLocalizationPack {
    QString code;
    QString nativeName;
    QString englishName;
    bool isRTL = false;
    QMap<QString, QString> strings;   // text key or English text -> translation
    QMap<QString, QString> templates; // English source template -> translated template

    static VantoLocalizationPack fromJson(const Json::Reader &reader);
    QJsonObject toJson() const;
    friend bool operator==(const VantoLocalizationPack &, const VantoLocalizationPack &) = default;

    // A parsed document as a structured pack; nothing when a member has the wrong type.
    static std::optional<VantoLocalizationPack> decodeStructured(const QJsonValue &document);
    // A parsed document as a flat object of texts; nothing unless every member is text.
    static std::optional<QMap<QString, QString>> decodeFlat(const QJsonValue &document);
};
