#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// The engine's shared list of font names: a character record's fontIndex is a
// position in it. Names are only ever added. Main thread only.
extern QStringList g_fontNames;

// The position of a name in g_fontNames, appended when missing; an empty name
// stands for "Helvetica".
int32_t IndexOfFont(const QString &name);
