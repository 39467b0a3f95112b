#pragma once

#include <QString>
#include <QStringList>

// Whether one of the names is the name, case ignored.
bool NameIsTaken(const QStringList &names, const QString &name);

// The name a new style takes: "Unnamed", else "Unnamed %d" from 1 on, the
// first that none of the names has.
QString UnusedStyleName(const QStringList &names);
