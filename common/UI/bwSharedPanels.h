#pragma once

#include <QObject>
#include <QPointer>

class QColorDialog;
class QFontDialog;

// The application's one font panel and one colour panel, floating windows
// that apply their choice as it changes (no buttons). Each is made on first use
// and kept; a client connects to its signals while it edits something.

QFontDialog *SharedFontPanel();
QColorDialog *SharedColorPanel();
// Whether the panel has been made (asking does not make it).
bool SharedFontPanelExists();
bool SharedColorPanelExists();

// The object the colour panel currently reports to; the application sets it
// when it shows the panel for a control or colour well, and it is cleared
// when the panel is dismissed (ClosePanels).
extern QPointer<QObject> g_colorPanelClient;
