#pragma once

#include "BWAlertController.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

// Plays the user's part in alerts: each step runs on the next alert that
// comes up, from inside its run. A step may raise an alert of its own (the
// next step then answers it first).
class AlertScript
{
public:
    using Step = std::function<void(BWAlertController &alert)>;

    explicit AlertScript(std::vector<Step> steps) : m_steps(std::move(steps)) { armNext(); }
    AlertScript(const AlertScript &) = delete;
    AlertScript &operator=(const AlertScript &) = delete;

    bool finished() const { return m_next == m_steps.size(); }
    // Lets the event loop run until every step has run; false when one of
    // them never found its alert.
    bool waitUntilFinished() { return QTest::qWaitFor([this] { return finished(); }); }

private:
    static constexpr int kActivationWait = 5000;  // milliseconds

    // One poller per step: a running step (which may raise a nested alert)
    // keeps its own timer busy.
    void armNext()
    {
        if (finished())
            return;
        auto *poller = m_pollers.emplace_back(std::make_unique<QTimer>()).get();
        poller->setInterval(0);
        QObject::connect(poller, &QTimer::timeout, [this, poller, since = QDeadlineTimer(kActivationWait)] {
            auto *alert = qobject_cast<BWAlertController *>(QApplication::activeModalWidget());
            if (!alert || !alert->isVisible() || seen(alert))
                return;
            // The user types into the active window; a window that is never
            // activated still gets its step, whose checks then tell.
            if (!alert->isActiveWindow() && !since.hasExpired())
                return;
            m_seen.emplace_back(alert);
            poller->stop();
            const Step step = m_steps[m_next++];
            armNext();
            step(*alert);
        });
        poller->start();
    }

    bool seen(const BWAlertController *alert) const
    {
        for (const QPointer<BWAlertController> &known : m_seen) {
            if (known == alert)
                return true;
        }
        return false;
    }

    std::vector<Step> m_steps;
    size_t m_next = 0;
    std::vector<std::unique_ptr<QTimer>> m_pollers;
    std::vector<QPointer<BWAlertController>> m_seen;
};

// A key typed into the alert's window, where the keyboard focus is.
inline void TypeKey(BWAlertController &alert, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *target = alert.focusWidget() ? alert.focusWidget() : &alert;
    QTest::keyClick(target, key, modifiers);
}

// A step that presses a key.
inline AlertScript::Step PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return [key, modifiers](BWAlertController &alert) { TypeKey(alert, key, modifiers); };
}
