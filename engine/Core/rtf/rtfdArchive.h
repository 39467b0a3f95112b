#pragma once

#include "document/LumaretDoc.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

#include <optional>

// RTFD on Linux travels as a zip of its package folder, whose text is
// "TXT.rtf" beside the attachments it names.

// Unpacks the archive into a new folder of the temporary folder and answers
// the package's folder: the archive's one top-level folder, or the new folder
// itself when the archive holds the package's files at its top. None, with
// nothing left behind, when the archive can't be unpacked or holds no
// "TXT.rtf".
std::optional<QString> UnpackRtfdArchive(const QByteArray &archive);

// The path of an attachment the RTF names, when it is a file inside the
// package; none for a name that reaches outside it ("..", an absolute path, a
// symbolic link out of the folder) or names no file, so that RTF never pulls
// in a file from elsewhere.
std::optional<QString> RtfdAttachmentPath(const QString &folder, const QString &name);

// Writes RTF text as the bytes it stands for (the writer's output is ASCII),
// replacing the file safely. False, with the reason, when it can't be written.
bool WriteRtfFile(const QString &path, const QString &rtf, QString *error);

// Writes the range as the package in an existing folder: its pictures and
// "TXT.rtf", which names them. False, with the reason, on failure.
bool WriteRtfdPackage(const DocRange &range, const QString &folder, uint32_t options, QString *error);

// The package folder as an archive of one top-level folder, as
// UnpackRtfdArchive takes it; none when it can't be packed.
std::optional<QByteArray> PackRtfdArchive(const QString &folder);
