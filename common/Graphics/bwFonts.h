#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

#include <optional>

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

// The installed font name that a document's font name maps to: an installed
// face or family name gives its face's name (a family its regular face); any
// other name the best face of the first family that holds the name or its
// reduced form (see ReducedFontName). When nothing fits, the user font's name,
// with substituted set.
QString MapFontName(const QString &name, bool *substituted = nullptr);

// The family part of a face name: cut at its first "-", with a space put
// between a lower-case letter and the capital after it ("TimesNewRoman-Bold"
// gives "Times New Roman"); split tells whether a space was put in.
QString ReducedFontName(const QString &name, bool *split = nullptr);

// The face of the first installed family whose name holds the name or, when
// reducing changed it, its reduced form: the member of that very name, else
// the family's regular face; empty when no family fits. A reduced name that is
// itself installed is answered as it is.
QString _MapFontNameFromFamily(const QString &name);

// The lower-cased words of a font name: punctuation and spaces separate them,
// and so does a change from lower to upper case ("PDFViewer" gives "pdf",
// "viewer"); digits stay in their word.
QStringList _FontNameComponents(const QString &name);

// How well a candidate's words match the wanted ones: 5 for each word found
// among them, 1 for a word that begins the wanted word at its place, less the
// difference of the word counts.
int _MatchFontNameComponents(const QStringList &wanted, const QStringList &candidate);

// The paint device that text is measured against: 72 dots per inch, so that a
// font's point size is its size in the engine's points, whatever the screen.
QPaintDevice *TypesettingDevice();
