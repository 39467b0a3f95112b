#pragma once

#include <QObject>

class QApplication;

// The application offers no help on particular controls: when the "What's This?"
// mode starts (from a window's help button or action), it is switched off again
// and the application delegate opens the ordinary help instead.
class BWContextHelpBypass : public QObject
{
    Q_OBJECT

public:
    explicit BWContextHelpBypass(QApplication *application);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void bypassContextHelp();
    bool m_pending = false;
};
