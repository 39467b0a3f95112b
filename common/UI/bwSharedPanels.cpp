#include "bwSharedPanels.h"

#include <QColorDialog>
#include <QFontDialog>

QPointer<QObject> g_colorPanelClient;

namespace {

// Kept for the rest of the run; the application takes them down with its other windows.
QPointer<QFontDialog> g_fontPanel;
QPointer<QColorDialog> g_colorPanel;

} // namespace

QFontDialog *SharedFontPanel()
{
    if (!g_fontPanel) {
        g_fontPanel = new QFontDialog;
        g_fontPanel->setOption(QFontDialog::NoButtons);
    }
    return g_fontPanel;
}

QColorDialog *SharedColorPanel()
{
    if (!g_colorPanel) {
        g_colorPanel = new QColorDialog;
        g_colorPanel->setOption(QColorDialog::NoButtons);
    }
    return g_colorPanel;
}

bool SharedFontPanelExists()
{
    return !g_fontPanel.isNull();
}

bool SharedColorPanelExists()
{
    return !g_colorPanel.isNull();
}
