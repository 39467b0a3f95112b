#pragma once

#include <QObject>

class NBAppController;

// The program ends when its last window closes, as the quit command ends it
// (saving everything first), unless the tray icon keeps it within reach.
// Each time a window of the application hides, the windows are counted once
// the events of the moment are handled, so that a window that takes the
// closed one's place (the next dialog) counts; a minimised window is still
// there. Nothing is counted before launch is complete.
class NBLastWindowWatch : public QObject
{
public:
    // Watches the application's windows from now on, for the controller's
    // life (the watch is the controller's child).
    static void start(NBAppController &controller);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit NBLastWindowWatch(NBAppController &controller);
    void count();

    NBAppController &m_controller;
    bool m_countQueued = false;
};
