#pragma once

#include "Controllers/Q3Conversion.h"
#include "Controllers/Q3ConversionLocator.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class BWArray;
class BWFileWriter;
class NBNotebook;
struct CompoundFileContext;

// What the steps of one conversion share. The steps live in the files
// Q3Conversion*.cpp: the whole run and the writes (Q3Conversion.cpp), the
// version-2 compound file (_V2), the version-1 folder and its outside files
// (_V1), the table of contents (_Toc), the section, page and note records
// (_Records) and version-1 tables (_Table).

inline constexpr char kXmlDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
// The message of a read or walk that failed without saying why.
inline constexpr char kOldNotebookUnreadable[] = "The old notebook could not be read.";

// A note record held back until every data item is written: a data line
// that names nothing written by then is left out of it.
struct ConvertedNote {
    QString guid;
    QString text;
    QStringList dataLines;  // the lines the conversion added that name data
    QStringList dataGuids;  // the GUID each of those lines names
};

struct ConversionContext {
    std::unique_ptr<BWFileWriter> writer;
    std::unique_ptr<BWArray> directory;  // 64-byte entries; entry 0 is the notebook record's
    QString notebookGuid;
    uint64_t nextOffset = 0;
    // Version 2.
    std::unique_ptr<CompoundFileContext> compound;
    // Version 1.
    bool version1 = false;
    QString mediaPath;

    QString newPath;
    QSet<QString> written;                            // GUIDs whose reference or data is written
    std::map<QString, Q3ConversionLocator> pending;   // data GUID -> item
    QHash<QString, QString> sectionPasswords;         // section GUID -> password hash
    QStringList sections;                             // in order of conversion
    std::vector<ConvertedNote> notes;                 // written once the data is
    Q3ConversionFailure failure;
    QString currentSection;
    bool master = false;
    // File references are made in this notebook, never shown or saved.
    std::shared_ptr<NBNotebook> scratchNotebook;
};

// Writing elements: a failure sets the message and answers false.
bool WriteStringElement(ConversionContext &context, const QString &text, uint32_t type, uint32_t format,
                        const QString &guid);
bool WriteDataElement(ConversionContext &context, const QByteArray &data, uint32_t type, uint32_t format,
                      const QString &guid, const QString &extension, uint64_t modificationTime);
// Takes the element of the GUID out of the directory, so that the element
// written next under it replaces it.
void DropDirectoryEntry(ConversionContext &context, const QString &guid);
// A reference to an outside file (a recording's when asked), once per GUID.
bool WriteExternalFileRef(ConversionContext &context, const QString &guid, const QString &path, bool withLocator,
                          bool recording);
void RegisterNoteData(ConversionContext &context, const QString &dataGuid, const QString &noteGuid,
                      int32_t noteType, bool embedded);
// Enters an item met in the old notebook: data waits for the pending pass,
// everything else is converted at once.
bool EnterItem(ConversionContext &context, const QString &name, Q3ConversionLocator locator);
// The item's bytes; none (logged) when they cannot be read.
std::optional<QByteArray> ReadItem(const ConversionContext &context, const Q3ConversionLocator &locator);

// Version 2 and version 1.
bool ConvertV2(ConversionContext &context, const QString &path);
bool ConvertV1(ConversionContext &context, const QString &folder);
bool RegisterExternalFile(ConversionContext &context, const QString &dataGuid, const QString &path, bool fileNote);
bool ImportExternalFile(ConversionContext &context, const QString &path, const QString &guid);
QByteArray ConvertV1Rtf(ConversionContext &context, const QByteArray &rtf);

// The notebook record.
bool ConvertToc(ConversionContext &context, const QVariantMap &toc);
bool WriteNotebookXmlFromToc(ConversionContext &context, const QString &xml, const QString &guid);

// The items.
bool HandleFileData(ConversionContext &context, const QString &name, const Q3ConversionLocator &locator,
                    uint32_t type);
bool ConvertRtf(ConversionContext &context, QByteArray rtf, const QString &dataGuid, const QString &password);
// Writes the notes held back, each without the data lines that name no
// element of the new file.
bool WriteConvertedNotes(ConversionContext &context);
// A version-1 table element as the RTF of a text note holding that table;
// none (logged) when it cannot be read.
std::optional<QByteArray> ConvertV1Table(ConversionContext &context, const QString &tableXml,
                                         const QString &noteGuid);
