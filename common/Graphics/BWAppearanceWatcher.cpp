#include "BWAppearanceWatcher.h"

#include "bwAppearance.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

bool IsDarkPalette(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightnessF() < 0.5;
}

BWAppearanceWatcher::BWAppearanceWatcher(QGuiApplication *application) : QObject(application)
{
    ApplyAppearance(IsDarkPalette(QGuiApplication::palette()));
    application->installEventFilter(this);
}

bool BWAppearanceWatcher::eventFilter(QObject *watched, QEvent *event)
{
    // Only a change of appearance is news: the palette also changes for other reasons.
    if (watched == parent() && event->type() == QEvent::ApplicationPaletteChange) {
        const bool dark = IsDarkPalette(QGuiApplication::palette());
        if (dark != g_darkMode)
            ApplyAppearance(dark);
    }
    return false;
}
