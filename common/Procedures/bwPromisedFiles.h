#pragma once

#include <QString>
#include <QStringList>

class QMimeData;

// Files promised by a drop, which the source writes only after the drop.

// Prepares a drop folder for the promised files of a drop and adds the paths
// at which they will appear. The desktop's drag and drop here carries no file
// promises (dropped files arrive as finished files), so no drop holds any:
// always false, with nothing added.
bool PrepareForPromisedFiles(const QMimeData *drop, QStringList &paths);

// The promised files that have arrived in the folder of the first outstanding
// promise, matched with the promises in the order of the folder's listing, not
// by name. Each arrived item is hidden under "." plus the promised file name
// (with the item's own extension, when it has one), so that the next call does
// not see it again, and its promise is taken out of the list; a file that
// cannot be moved loses its promise without a result. Asserts when no promise
// is outstanding.
QStringList KeptPromises(QStringList &promises);
