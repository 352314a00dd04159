/*
 * Puts pack files on disk for the tests: writeJson() joins folder and name and hands compact JSON
 * to write().
 */
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <gtest/gtest.h>

// Writes test pack files.
namespace PackFiles {

// Truncates, so writing a path again replaces the pack. A failed ASSERT returns from this function
// only; the calling test carries on, marked as failed.
inline void write(const QString &path, const QByteArray &bytes)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

inline QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

inline void writeJson(const QString &folder, const QString &name, const QJsonObject &object)
{
    write(folder + QLatin1Char('/') + name, json(object));
}

} // namespace PackFiles
