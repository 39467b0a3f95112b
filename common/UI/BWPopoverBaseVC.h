#pragma once

#include <QEvent>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <optional>

// Posted to close every open popover (closePopovers).
inline constexpr char kClosePopoversNotification[] = "bw.86popovers";

// Who must hear when a popover closes.
class BWPopoverDependent
{
public:
    virtual ~BWPopoverDependent() = default;
    virtual void popoverWillClose() = 0;
};

// What is kept of the input event during which the last popover closed, so
// that the click that closed a popover does not open it again at once.
struct BWPopoverCloseEvent
{
    QEvent::Type type;
    quint64 timestamp;
    QPointF globalPosition;
};

// The base of the controllers of popovers: pop-up windows (Qt::Popup) that
// show the controller's content and close when the user clicks elsewhere.
// Every controller counts from its creation until its popover closes; all of
// them close on one notification, which the application posts before commands
// that must not run under an open popover.
class BWPopoverBaseVC : public QObject
{
    Q_OBJECT

public:
    explicit BWPopoverBaseVC(QObject *parent = nullptr);
    ~BWPopoverBaseVC() override;

    // The pop-up window that shows the controller, not owned; the controller
    // follows it until it closes, and then lets it go (none).
    QWidget *popover() const { return m_popover; }
    void setPopover(QWidget *popover);
    // Not owned.
    BWPopoverDependent *dependent() const { return m_dependent; }
    void setDependent(BWPopoverDependent *dependent) { m_dependent = dependent; }

    void closePopover();

    // Posts kClosePopoversNotification when any controller is counted.
    static void closePopovers();
    static bool arePopoversRegistered();
    // The input event during which the last popover closed, until that event
    // has been handled; none otherwise.
    static std::optional<BWPopoverCloseEvent> lastCloseEvent();
    static void forgetLastCloseEvent();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void popoverWillClose();

    QPointer<QWidget> m_popover;
    BWPopoverDependent *m_dependent = nullptr;
    // The input event the popover is handling now, if any.
    std::optional<BWPopoverCloseEvent> m_currentInput;
};
