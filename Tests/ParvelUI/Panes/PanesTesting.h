#pragma once

#include "../Shell/ShellTesting.h"
#include "Parvel/ViewModel/MainCloneUIState.h"

#include "VantoKit/Chrome/VantoGroundBackground.h"

#include <QScrollArea>
#include <QSemaphore>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <utility>

// The engine of the fixture store, which also writes down rebuilds and scans and hands out
// the installed applications the test sets.
class PanesEngine : public ScriptedEngine {
public:
    CloneInstance rebuildShortcut(const CloneInstance &clone, const QString &, bool, ParvelStore &) const override
    {
        QMutexLocker lock(&m_panesLock);
        m_rebuilt.append(clone.name);
        return clone;
    }
    QList<InstalledApp> scanInstalledApps() const override
    {
        if (holdScans)
            m_scanGate.acquire();
        QMutexLocker lock(&m_panesLock);
        ++m_scans;
        return installed;
    }
    // Lets one held scan finish.
    void releaseScan() const { m_scanGate.release(); }
    // Lets one held creation finish.
    void releaseCopy() const { m_copyGate.release(); }
    std::optional<QImage> applicationIcon(const QString &) const override { return std::nullopt; }
    CloneInstance createClone(const CloneCreateSpec &request, const QString &, const QString &, const QString &,
                              const Progress &onStep) const override
    {
        if (heldCopy) {
            // Stops half-way through the application's copy until released.
            onStep.step(3, 4, u"Assembling standalone .app bundle…"_s);
            onStep.onBytes(heldCopy->first, heldCopy->second);
            m_copyGate.acquire();
        }
        QMutexLocker lock(&m_panesLock);
        m_created.append(request.name);
        CloneInstance made = cloneNamed(request.name);
        made.sourceAppPath = request.sourceAppPath;
        return made;
    }
    QStringList created() const
    {
        QMutexLocker lock(&m_panesLock);
        return m_created;
    }
    QStringList rebuilt() const
    {
        QMutexLocker lock(&m_panesLock);
        return m_rebuilt;
    }
    int scans() const
    {
        QMutexLocker lock(&m_panesLock);
        return m_scans;
    }

    QList<InstalledApp> installed;
    std::atomic<bool> holdScans{false};
    // Bytes done and total at which each creation's copy stops until releaseCopy().
    std::optional<std::pair<quint64, quint64>> heldCopy;

private:
    mutable QSemaphore m_scanGate;
    mutable QSemaphore m_copyGate;
    mutable QMutex m_panesLock;
    mutable QStringList m_rebuilt;
    mutable QStringList m_created;
    mutable int m_scans = 0;
};

// Keeps a child the size of the widget it watches.
class ResizeFollower : public QObject {
public:
    explicit ResizeFollower(QWidget *follower) : QObject(follower), m_follower(follower) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            m_follower->setGeometry(static_cast<QWidget *>(watched)->rect());
        return false;
    }

private:
    QWidget *m_follower;
};

// One pane of the main window on its own, over a model of the fixture store, in a window of
// the content column's size.
class PaneTest : public StudioTest {
protected:
    PaneTest()
    {
        ParvelStore store(ParvelPaths::appSupportRoot());
        fixture = writeFixtureStore(store);
        engine = panesEngine;
    }
    ~PaneTest() override
    {
        window.reset();
        settle();
    }

    void start(VantoLanguage language = VantoLanguage::en)
    {
        makeModel();
        model->setLanguage(language);
    }

    // Shows the pane in a window of `size` (in a scroll view when asked) and lets it lay out.
    template <class Pane>
    Pane *show(Pane *pane, QSize size = {750, 700}, bool scrolled = false)
    {
        window = std::make_unique<QWidget>();
        // The window's ground; the pane lies on it as it lies on the studio's.
        auto *ground = new VantoGroundBackground(VantoProductPalette::deepCobalt, window.get());
        window->installEventFilter(new ResizeFollower(ground));
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        if (scrolled) {
            auto *scroll = new QScrollArea;
            scroll->setWidgetResizable(true);
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->viewport()->setAutoFillBackground(false);
            scroll->setWidget(pane);
            pane->setAutoFillBackground(false);
            layout->addWidget(scroll);
        } else {
            layout->addWidget(pane);
        }
        window->resize(size);
        window->show();
        settle();
        return pane;
    }

    // Pictures are taken once layouts and new children have settled and every card in view
    // shows its clone's icon (composed on a worker, drawn once it is in).
    QString shot(const QString &name)
    {
        settle();
        EXPECT_TRUE(eventuallyWithEvents([&] {
            window->grab();
            const QList<QWidget *> icons = window->findChildren<QWidget *>(u"cardIcon"_s);
            return std::all_of(icons.cbegin(), icons.cend(), [](const QWidget *icon) {
                return icon->visibleRegion().isEmpty() || icon->property("iconShown").toBool();
            });
        })) << "a card's icon never came";
        settle();
        return saveShot(window.get(), name);
    }

    // Publishes what the engine says now and waits for it.
    void publishStatuses() { ASSERT_TRUE(finishes(model->refreshRuntimeStatuses())); }
    // The model's look at the clones' files (sizes, missing bundles), as the studio's start makes it.
    void measure() { ASSERT_TRUE(finishes(model->refreshProfileSizes())); }

    std::shared_ptr<PanesEngine> panesEngine = std::make_shared<PanesEngine>();
    FixtureStore fixture;
    MainCloneUIState uiState;
    std::unique_ptr<QWidget> window;
};
