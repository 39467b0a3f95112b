#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

// The engine's shared list of font names (g_fontNames): a character record's
// fontIndex is a position in it.
//
// The rule: names are only ever added, by any thread (start-up, loading
// documents, imports, a layout on a background operation that meets a new
// name), one at a time under the list's mutex. Each addition publishes a new
// list and leaves the old one as it was. A reader takes a snapshot and reads
// names only from it: it holds no lock while it reads, and every index stored
// before the snapshot was taken is inside it.
using FontNameList = std::shared_ptr<const QStringList>;

// The current list; never null. Any thread.
FontNameList FontNamesSnapshot();

// The position of a name, appended when missing; an empty name stands for
// "Helvetica". Any thread.
int32_t IndexOfFont(const QString &name);

// Which list the indexes stand in: it changes only when the list starts afresh
// (ResetEngineStateForTests), after which an index may name another font.
// Anything kept by font index is good for one generation. Any thread.
uint32_t FontListGeneration();
