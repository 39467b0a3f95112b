#pragma once

#include <QCursor>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class BWImage;

// The application's named images are image files in its resources, under
// ":/images/" with any extension an image can be read from. The system images
// that the library names ("NSImageNameStopProgressTemplate") are drawn by it.

// The resource path of the named image file; empty when there is none.
QString ImageResourcePath(const QString &name);

// A cursor of the named image with that hot spot; a missing image asserts
// "Missing cursor image" and gives none. Needs the GUI application.
std::optional<QCursor> CreateCursorFromImage(const QString &name, int hotSpotX, int hotSpotY);

// Marks each named image a template image (BWImage::isTemplate); the images
// are kept for the life of the process.
void LoadTemplateImages(const QStringList &names);

// The named images in order, kept for the life of the process. A missing one
// asserts ("Missing image 0" for the first, "Missing image n" for another) and
// is replaced by the stop-progress image, so that every name has its image.
QList<BWImage *> ImagesFromNames(const QStringList &names);

// The picture of a picture clipping: the last 'TIFF' resource of the file's
// resource fork, or else its last 'PICT' resource, as an image of its own.
// None without a fork, without either resource, or when the picture cannot be
// read (through the same checks as any image from outside).
std::unique_ptr<BWImage> CreateImageFromClipping(const QString &path);
