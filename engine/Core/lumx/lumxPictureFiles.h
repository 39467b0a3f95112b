#pragma once

#include "knots/pictureObjects.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

inline constexpr int64_t kMaxLumxPictureDecodedBytes = int64_t(512) << 20;

// Picture files as the text format stores them.

// A picture name that may become a file name: its last path component; a
// new GUID text when nothing usable is left.
QString SinglePathComponent(const QString &name);

// A new GUID text, upper-case without braces.
QString NewGuidString();

// The image of encoded bytes (of a PDF, its first page); null when they hold
// no image. A document
// picture may take up to kMaxLumxPictureDecodedBytes decoded (what a photo of
// 128 megapixels needs); anything larger, a decompression bomb among them, is
// refused before it is decoded.
LumaretImage *NewImageFromData(const QByteArray &data, const QString &type);
// The image that stands in for a picture that cannot be loaded: without data,
// or keeping the bytes (and their type) that did not decode, so that a save
// writes them back unchanged.
LumaretImage *NewCautionImage();
LumaretImage *NewUndecodedImage(const QByteArray &data, const QString &type);

// An image freshly encoded in the format of an extension (JPEG for an unknown
// or missing extension, whose type then becomes "jpg"). Empty on failure.
QByteArray EncodedImageData(const LumaretImage &image, QString *type);

// The path with the home folder abbreviated to "~", and back.
QString AbbreviatedHomePath(const QString &path);
QString ExpandedHomePath(const QString &path);
