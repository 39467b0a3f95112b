#pragma once

#include <QByteArray>
#include <QString>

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
