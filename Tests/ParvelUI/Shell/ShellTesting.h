#pragma once

#include "Parvel/Tray/TrayHost.h"
#include "ParvelStudioModel/StudioTesting.h"
#include "ParvelUI/ViewTesting.h"
#include "Support/Screenshots.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QWidget>

// A tray the test sees into: how many icons it holds, and a click on the newest.
class FakeTray : public TrayHost {
public:
    struct State {
        int icons = 0;
        int made = 0;
        QString toolTip;
        bool iconHasImage = false;
        std::function<void()> click;
        QPointer<QMenu> menu;
        QRect geometry;
        bool available = true;
    };

    std::unique_ptr<Item> addItem(const QIcon &icon, const QString &toolTip, std::function<void()> onClick) override
    {
        if (!state->available)
            return nullptr;
        ++state->icons;
        ++state->made;
        state->toolTip = toolTip;
        state->iconHasImage = !icon.isNull();
        state->click = std::move(onClick);
        return std::make_unique<FakeItem>(state);
    }

    bool isAvailable() const override { return state->available; }

    std::shared_ptr<State> state = std::make_shared<State>();

private:
    class FakeItem : public Item {
    public:
        explicit FakeItem(std::shared_ptr<State> state) : m_state(std::move(state)) {}
        ~FakeItem() override { --m_state->icons; }
        QRect geometry() const override { return m_state->geometry; }
        void setToolTip(const QString &toolTip) override { m_state->toolTip = toolTip; }
        void setMenu(QMenu *menu) override { m_state->menu = menu; }

    private:
        std::shared_ptr<State> m_state;
    };
};

// Layouts asked for by a change just made (a language switch) are applied first, as the
// event loop would before the next paint.
inline QString saveShot(QWidget *widget, const QString &name)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    holdDockPreviews(widget);
    holdSpinners(widget);
    return Screenshots::save(widget->grab().toImage(), u"ParvelUI"_s, name);
}

// The visible text of a label (plain or cut with "…") or button found by name.
inline QString textOf(const QWidget *root, const QString &objectName)
{
    if (const auto *label = root->findChild<QLabel *>(objectName))
        return label->text();
    if (const auto *button = root->findChild<QAbstractButton *>(objectName))
        return button->text();
    if (const auto *shown = root->findChild<QWidget *>(objectName))
        return shown->property("text").toString();
    return {};
}

// A fixture store: two application clones, one web app and a group of the first two.
struct FixtureStore {
    QList<CloneInstance> clones;
    CloneWorkspaceGroup group;
};

inline FixtureStore writeFixtureStore(ParvelStore &store)
{
    FixtureStore fixture;
    fixture.clones = {cloneNamed(u"Slack Work"_s), cloneNamed(u"Slack Home"_s), cloneNamed(u"Notion Web"_s, CloneKind::webApp)};
    fixture.clones[2].webURL = u"https://notion.so"_s;
    // Fixed ids: a view that names a record (a report of one the store could not read) shows the same each run.
    for (qsizetype i = 0; i < fixture.clones.size(); ++i)
        fixture.clones[i].id = QUuid(u"c1000000-0000-4000-8000-00000000000"_s + QString::number(i + 1));
    fixture.group.id = QUuid(u"91000000-0000-4000-8000-000000000001"_s);
    fixture.group.name = u"Morning"_s;
    fixture.group.cloneIDs = {fixture.clones[0].id, fixture.clones[1].id};
    store.saveClones(fixture.clones);
    store.saveGroups({fixture.group});
    return fixture;
}

// An engine whose clones run as the test says; launches and stops are only written down.
class ScriptedEngine : public CloneStudioEngine {
public:
    QList<CloneRuntimeStatus> runtimeStatuses(const QList<CloneInstance> &clones, const QString &) const override
    {
        QMutexLocker lock(&m_lock);
        QList<CloneRuntimeStatus> statuses;
        for (const CloneInstance &clone : clones)
            statuses.append(m_statuses.value(clone.id));
        return statuses;
    }
    CloneProcessCoordinator::LaunchOutcome launchOrFocus(const CloneInstance &clone, const QString &) const override
    {
        QMutexLocker lock(&m_lock);
        m_calls.append(u"launch "_s + clone.name);
        return {};
    }
    CloneProcessCoordinator::StopOutcome stopClone(const CloneInstance &clone, bool, const QString &) const override
    {
        QMutexLocker lock(&m_lock);
        m_calls.append(u"stop "_s + clone.name);
        return {.stopped = true};
    }
    QImage composePreviewImage(const CloneInstance &) const override
    {
        QImage image(56, 56, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(90, 140, 255));
        return image;
    }

    void setRunning(const QUuid &id, quint64 memoryBytes)
    {
        QMutexLocker lock(&m_lock);
        CloneRuntimeStatus status;
        status.isRunning = true;
        status.launcherPID = 4242;
        status.memoryBytes = memoryBytes;
        m_statuses.insert(id, status);
    }
    void setStopped(const QUuid &id)
    {
        QMutexLocker lock(&m_lock);
        m_statuses.remove(id);
    }
    QStringList calls() const
    {
        QMutexLocker lock(&m_lock);
        return m_calls;
    }

private:
    mutable QMutex m_lock;
    QHash<QUuid, CloneRuntimeStatus> m_statuses;
    mutable QStringList m_calls;
};
