#pragma once

#include "knots/pictureObjects.h"

#include <QByteArray>
#include <QString>

// Picture files as the text format stores them.

// A picture name that may become a file name: its last path component; a
// new GUID text when nothing usable is left.
QString SinglePathComponent(const QString &name);

// A new GUID text, upper-case without braces.
QString NewGuidString();

// The image of encoded bytes; null when they hold no image.
LumaretImage *NewImageFromData(const QByteArray &data, const QString &type);
// The image of a file; null when it cannot be read as one.
LumaretImage *NewImageFromFile(const QString &path);
// The image that stands in for a picture that cannot be loaded.
LumaretImage *NewCautionImage();

// The bytes of an image in the format of an extension: its own bytes when
// they are of that format, else freshly encoded (JPEG for an unknown or
// missing extension, whose type then becomes "jpg"). Empty on failure.
QByteArray EncodedImageData(const LumaretImage &image, QString *type);

// The path with the home folder abbreviated to "~", and back.
QString AbbreviatedHomePath(const QString &path);
QString ExpandedHomePath(const QString &path);
