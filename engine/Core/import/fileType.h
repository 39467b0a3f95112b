#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// What kind of file a path names, as the importers and note making see it.
enum FileTypeCode : int32_t {
    kFileTypeUnknown = 0,
    kFileTypeEmail = 1,
    kFileTypeFolder = 2,
    kFileTypeAttributed = 3,  // read through the system's attributed text
    kFileTypeNative = 4,
    kFileTypeOPML = 5,
    kFileTypeImage = 6,
    kFileTypePictureClipping = 7,
    kFileTypePICT = 8,
    kFileTypeRTF = 9,
    kFileTypeRTFD = 10,
    kFileTypeStickies = 11,
    kFileTypeSVG = 12,
    kFileTypePlainText = 13,
    kFileTypeTextClipping = 14,
    kFileTypeWebLocation = 15,
    kFileTypeWord97 = 16,
    kFileTypeWord5 = 17,
};

// The extensions and MIME types that rich text reads (HTML, Markdown): code 3.
extern const QStringList g_openFileTypes;

// The code of the file or folder at the path; 0 when nothing is there. Linux
// keeps no classic file types: a Mac Word 3-5 document is known by its first
// bytes (17), anything else by its extension, and a folder is 2 whatever its
// name says.
FileTypeCode GetFileType(const QString &path);
// The code an extension stands for (case ignored); a folder answers 2.
FileTypeCode _FileTypeFromExtension(const QString &extension, bool isFolder);
// The extensions read as plain text: "txt", "text", "HFscrivo2", then the
// technical text types. Made once.
const QStringList &PlainTextTypes();
