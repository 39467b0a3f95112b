#pragma once

#include "document/LumaretDoc.h"

#include <QFont>
#include <QString>

// The texts the engine's benchmarks lay out and paint.

// The paragraphs of a licence text (lines joined, blank lines ending
// paragraphs) repeated to units UTF-16 units, the last one a line end.
QString LicenceText(int32_t units);

// A hard-wrapped plain text as paragraphs: its lines joined, blank lines
// ending paragraphs.
QString JoinedLines(QString source);

// Sets every character run of the document in a family at 12 points.
void SetTextFace(LumaretDoc *document, const QString &family);

// The family at the size SetTextFace gives the engine's text: its points are
// pixels of a 72-dpi device, so 12 of them are 12 pixels, not 12 points of the
// screen's resolution.
QFont QtFaceLikeEngine(const QString &family);

// Shows the document in a full-height pane of the window, margins ignored,
// and lays out every line.
void ShowInFullHeightPane(LumaretDoc *document, void *window);
