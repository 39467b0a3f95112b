#pragma once

#include <QObject>

class QGuiApplication;
class QPalette;

// Follows the application's light or dark appearance. The toolkit has no colour
// scheme of its own here: a palette whose window colour has a lightness below
// one half is dark.
bool IsDarkPalette(const QPalette &palette);

// Applies the application's appearance when created (ApplyAppearance) and again
// whenever a palette change turns it from light to dark or back. It belongs to
// the application and lives on its thread.
class BWAppearanceWatcher : public QObject
{
    Q_OBJECT

public:
    explicit BWAppearanceWatcher(QGuiApplication *application);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
