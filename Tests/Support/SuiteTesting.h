#pragma once

#include "Support/EventLoopWait.h"
#include "Support/FixtureApps.h"
#include "Support/LanguageEnvironment.h"
#include "Support/TestProcess.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>

#include <chrono>
#include <future>
#include <memory>

#include <unistd.h>

// What the suite tests share: fake tools, fake siblings and a worker beside the event loop.
namespace SuiteTesting {

// The moment the telemetry tests' records are stamped with, and this process's id.
inline const QDateTime kNow = QDateTime::fromString(QStringLiteral("2025-03-14T09:26:53Z"), Qt::ISODate);
inline const qint32 kSelf = qint32(::getpid());

inline bool haveSessionBus() { return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"); }

// An executable shell script "<folder>/<name>"; returns its path.
inline QString writeTool(const QString &folder, const QString &name, const QByteArray &script)
{
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name;
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write("#!/bin/sh\n" + script);
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs `work` on a worker thread while this (the main) thread keeps its event loop turning,
// as a suite widget's caller does; returns its result.
template <class Work>
auto onWorker(Work work) -> decltype(work())
{
    auto future = std::async(std::launch::async, std::move(work));
    runEventsUntil([&] { return future.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; },
                   QDeadlineTimer(QDeadlineTimer::Forever));
    return future.get();
}

// A sibling application bundle "<folder>/<name>.app" with the given identifier, made from the
// fixture program (which records each start in its bundle).
inline QString makeSibling(const QString &folder, const QString &name, const QString &identifier)
{
    FixtureApps::Recipe recipe = FixtureApps::plain(name);
    recipe.bundleIdentifier = identifier;
    return FixtureApps::make(folder, recipe);
}

// Starts a bundle's executable; it runs until the returned process is destroyed.
inline std::unique_ptr<TestProcess> start(const QString &bundle, const QString &name)
{
    return std::make_unique<TestProcess>(bundle + QStringLiteral("/Contents/MacOS/") + name, QStringList{});
}

} // namespace SuiteTesting
