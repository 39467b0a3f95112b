#pragma once

#include <QFont>
#include <QString>

class QPaintDevice;

// The installed fonts as documents name them: by family ("Nimbus Sans"), by
// face ("Nimbus Sans Bold"), by PostScript name ("NimbusSans-Bold"), or by one
// of the standard PostScript names ("Helvetica", "Times-Roman") that the
// metric-compatible URW faces stand in for. The catalogue is read from
// fontconfig once, on first use from any thread, and kept for the process's
// life (fonts installed later are not seen).

// Whether the name (case ignored) is an installed font name, family name or
// standard PostScript name that an installed face stands in for.
bool FontExists(const QString &name);

// The font the name gives at a size in points, through the catalogue; nothing
// when the name is not installed. Sizes are points of the typesetting device.
std::optional<QFont> InstalledFont(const QString &name, double size);

// The family that an installed name belongs to; empty when it is not installed.
QString InstalledFamily(const QString &name);

// The user's text font at a size: the application delegate's default font name
// when it answers one that is installed, else DefaultUserFontOfSize.
QFont UserFont(double size);

// "HelveticaNeue" at the size when installed, else the system's general font;
// the name first settled on is kept for every later call.
QFont DefaultUserFontOfSize(double size);

// The paint device that text is measured against: 72 dots per inch, so that a
// font's point size is its size in the engine's points, whatever the screen.
QPaintDevice *TypesettingDevice();
