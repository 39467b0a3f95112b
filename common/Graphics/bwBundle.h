#pragma once

#include <QString>

#include <memory>

class BWImage;

// The application's name as the desktop shows it (its display name, which is
// its plain name unless the application set one).
QString appName();

// The application's image resource of the name and type (":/images/name.type",
// where the named images are), read whole so that its size is known. A missing
// resource asserts "Image not found", one that is no image "Image can't be
// loaded"; both give none.
std::unique_ptr<BWImage> loadImage(const QString &name, const QString &type);
