#pragma once

#include <QString>

#include <optional>

// Older notebooks are never opened in place: a version-2 compound file
// ("HFquilo2") or a version-1 folder ("HFquilo"; any other folder in that
// layout is the old page-template folder) is converted into a new version-3
// container beside it, and the new file is opened instead. The old notebook
// is never changed.

// The outcome of a failed conversion: why, and whether the user should be
// asked to contact the maker.
struct Q3ConversionFailure {
    QString message;
    bool contact = true;
};

// Converts the old notebook at path into a new container in folder (or, when
// that folder cannot be written, in the notebook folder), named after the old
// one and made unique. On success path becomes the new file's path; on
// failure the new file is deleted and failure says why.
bool ConvertOldNotebook(QString &path, const QString &folder, Q3ConversionFailure &failure);

// The notebook GUID of a version-2 file and its master flag, without
// converting it; none for a file that is not a sound version-2 file.
std::optional<QString> GuidForV2File(const QString &path, bool *master = nullptr);
