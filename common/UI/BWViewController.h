#pragma once

#include <QObject>

class QWidget;

// The controller of a view that a container places: it makes its view on
// first use and may want the controller of the window it lands in.
class BWViewController : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~BWViewController() override;

    virtual QWidget *view() = 0;
    // The controller of the window the view is placed in (none: no window).
    virtual void setWindowController(QObject * /*controller*/) {}
};
