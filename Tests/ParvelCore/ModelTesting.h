#pragma once

#include "Platform/Formats/Json.h"
#include "Support/QtPrinters.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <ostream>

// Readable failure messages for Qt values.
inline void PrintTo(const QUuid &uuid, std::ostream *out)
{
    *out << uuid.toString().toStdString();
}

template <class T>
T decode(const QByteArray &json)
{
    return T::fromJson(Json::Reader::of(Json::parse(json)));
}

// Through the same bytes the store writes.
template <class T>
T roundTrip(const T &value)
{
    return T::fromJson(Json::Reader::of(Json::parse(Json::encodePretty(value.toJson()))));
}
