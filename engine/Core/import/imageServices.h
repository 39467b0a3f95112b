#pragma once

#include <QByteArray>
#include <QString>

class LumaretObject;
struct PictureEntry;

// How the readers and writers of text turn picture files and data into images
// and save them beside an exported document. Images are LumaretImage objects
// with one reference, the caller's.

// The image in encoded bytes; null when it can't be read. QuickDraw and EMF
// pictures become the PDF page they are drawn on. path is left alone.
LumaretObject *CreateImageFromData(const QByteArray &data, QString *path);

// The image of pasteboard data offered under the MIME subtype: QuickDraw and
// EMF pictures, known by their first bytes, as CreateImageFromData makes
// them; anything else decoded as an image of that type.
LumaretObject *CreateImageFromFlavour(const QByteArray &data, const QString &type);

// The image of the file at *path or, when *path is empty, that of the
// notebook's file reference with the GUID. An SVG is also saved as a PDF in
// the temporary folder, and an EMF file drawn onto one there, and *path
// becomes that PDF's path, so that writers that copy the source copy
// something other programs show. A failure is
// logged and answers null.
LumaretObject *CreateImageFromFile(QString *path, const QString &guid);

// Writes the entry's picture into folder under *name (in: the base name
// without extension; out: the file name written). An existing source file is
// copied unchanged, a TIFF source with tiffAsJpeg set is written as JPEG, and
// anything else is encoded again: JPEG when opaque, PNG with transparency. An
// entry without an image writes nothing and succeeds. A failed copy is
// reported in *error (when given) before the picture is encoded instead.
bool SavePicture(const PictureEntry &entry, const QString &folder, bool tiffAsJpeg, QString *name,
                 QString *error);

// Whether some pixel of the image is not fully opaque; true when there is no
// image to look at, so that callers choosing PNG for transparency keep it.
bool PictureHasAlpha(const LumaretObject *image);
