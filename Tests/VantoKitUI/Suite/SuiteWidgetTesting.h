#pragma once

#include "Support/SuiteTesting.h"
#include "Support/TestProcess.h"
#include "../Chrome/GlassTesting.h"

#include "VantoKit/Chrome/VantoStyledButton.h"
#include "VantoKit/FoundationUI/Text/VantoElidedLabel.h"
#include "VantoKit/Suite/VantoSuiteCommandBus.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QSemaphore>

#include <memory>
#include <mutex>

// What the suite widget tests share: a home of their own with the siblings they need, a bus in
// place of the shared one, and the texts a widget shows.
namespace SuiteWidgetTesting {

// An English (or Turkish) temporary home; a command bus writing there is the shared one while
// the fixture lives.
class Home {
public:
    explicit Home(const QByteArray &language = "en") : environment(language)
    {
        VantoSuiteCommandBus::setShared(std::make_shared<VantoSuiteCommandBus>());
    }
    ~Home() { VantoSuiteCommandBus::setShared({}); }

    QString applications() const { return environment.home().filePath(QStringLiteral("Applications")); }
    // Installs the sibling's bundle in ~/Applications; returns its path.
    QString install(const QString &name) const
    {
        return SuiteTesting::makeSibling(applications(), name, QStringLiteral("com.tavenmoor.") + name.toLower());
    }
    // A tool "<name>-cli" in ~/.local/bin running `script`.
    QString tool(const QString &name, const QByteArray &script) const
    {
        return SuiteTesting::writeTool(environment.home().filePath(QStringLiteral(".local/bin")),
                                       name.toLower() + QStringLiteral("-cli"), script);
    }
    QString envelope(VantoSuiteApp app) const { return VantoSuiteCommandBus::shared().envelopePath(app); }

    LanguageEnvironment environment;
};

// A bus whose commands answer with a scripted result; execute waits until released, so a
// test can take the widget away while its command is under way.
class ScriptedBus : public VantoSuiteCommandBus {
public:
    explicit ScriptedBus(VantoSuiteCommandResult result) : m_result(std::move(result)) {}

    VantoSuiteCommandResult execute(VantoSuiteCommandKind kind, VantoSuiteApp from, VantoSuiteApp to, std::optional<qint32>,
                                    const std::optional<QString> &, const std::optional<QString> &, bool, bool,
                                    const QStringList &, double timeoutSeconds) const override
    {
        {
            std::lock_guard lock(m_mutex);
            m_calls.append({kind.rawValue(), from.rawValue(), to.rawValue(), timeoutSeconds});
        }
        if (m_gated)
            m_gate.acquire();
        return m_result;
    }

    struct Call {
        QString kind, from, to;
        double timeoutSeconds;
        friend bool operator==(const Call &, const Call &) = default;
    };
    QList<Call> calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    void holdCommands() { m_gated = true; }
    void release() { m_gate.release(); }

private:
    VantoSuiteCommandResult m_result;
    mutable std::mutex m_mutex;
    mutable QList<Call> m_calls;
    mutable QSemaphore m_gate;
    bool m_gated = false;
};

// Puts a scripted bus in place of the shared one for its lifetime.
inline std::shared_ptr<ScriptedBus> scriptedBus(VantoSuiteCommandResult result)
{
    auto bus = std::make_shared<ScriptedBus>(std::move(result));
    VantoSuiteCommandBus::setShared(bus);
    return bus;
}

// Feedback texts as they arrive on the main thread.
struct FeedbackLog {
    QStringList texts;
    bool onMainThread = true;
    std::function<void(const QString &)> callback()
    {
        return [this](const QString &text) {
            texts << text;
            onMainThread = onMainThread && QThread::currentThread() == qApp->thread();
        };
    }
    // Turns the event loop until `count` texts have come.
    bool waitFor(qsizetype count)
    {
        return eventually([&] {
            QApplication::processEvents();
            return texts.size() >= count;
        });
    }
};

// The text of a painted text or capsule, or of a button, found by object name.
inline QString textOf(const QWidget *parent, const QString &name)
{
    const QWidget *child = parent->findChild<QWidget *>(name);
    if (const auto *text = qobject_cast<const VantoElidedLabel *>(child))
        return text->text();
    if (const auto *label = qobject_cast<const QLabel *>(child))
        return label->text();
    if (const auto *styled = qobject_cast<const VantoStyledButton *>(child))
        return styled->title();
    if (const auto *button = qobject_cast<const QAbstractButton *>(child))
        return button->text();
    return QStringLiteral("<none: ") + name + QLatin1Char('>');
}

// Every text a widget shows, in widget-tree order.
inline QStringList shownTexts(const QWidget *widget)
{
    QStringList texts;
    for (const QWidget *child : widget->findChildren<QWidget *>()) {
        if (!child->isVisibleTo(widget->window()))
            continue;
        if (const auto *text = qobject_cast<const VantoElidedLabel *>(child))
            texts << text->text();
        else if (const auto *label = qobject_cast<const QLabel *>(child))
            texts << label->text();
        else if (const auto *styled = qobject_cast<const VantoStyledButton *>(child))
            texts << styled->title();
        else if (const auto *button = qobject_cast<const QAbstractButton *>(child); button && !button->text().isEmpty())
            texts << button->text();
    }
    return texts;
}

} // namespace SuiteWidgetTesting
