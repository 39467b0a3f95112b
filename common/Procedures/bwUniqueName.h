#pragma once

#include <QString>

#include <functional>

class BWFileSystem;

// Answers whether a candidate file name (without folder) may be used.
using NameAcceptor = std::function<bool(const QString &candidate)>;

// A file name that the acceptor takes. The name loses every "/" and ":" (an
// empty result becomes "untitled"); with an extension it also loses its dots,
// except that for the extension "zip" a name's own extension moves in front of
// it (Work.HFquilo3 with "zip" gives Work.HFquilo3.zip). Then the name, or
// name-1 ... name-99, each with "." and the extension when there is one; when
// the acceptor takes none of them, a new GUID (with the extension), unasked.
QString UniqueName(const QString &name, const QString &extension, const NameAcceptor &isUnique);

// A path in the folder whose file name no item there uses (a link counts as an
// item, even when it points nowhere); the extension may be empty.
QString UniqueFileName(const QString &folder, const QString &name, const QString &extension);
QString UniqueFileNameCore(BWFileSystem &fileSystem, const QString &folder, const QString &name,
                           const QString &extension);
