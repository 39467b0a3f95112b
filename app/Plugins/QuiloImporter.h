#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class BWXmlDecoder;

// What the desktop's search index learns of a notebook file: its words
// (section names, page titles, note names, the text of text zidir and of RTF
// and PDF data), the people who changed its sections and pages, and the
// program that made it. Read with the plug-ins' readers of notebook files;
// the file is never written.
struct NotebookMetadata {
    QString textContent;  // empty when the notebook holds no text
    QStringList authors;  // distinct, in the order first met
    QString creator;
};

// The creator every notebook is given.
inline const QString kNotebookCreator = QStringLiteral("Wenlow Quilo");

// The newest section record the program writes; older ones are read too.
inline constexpr int32_t kNewestSectionVersion = 5;

// The marker that brackets text kept out of the index in RTF data.
inline const QString kIndexMarker = QStringLiteral("::[*=|=.=|=*]::");

// Reads a version-3 ("HFquilo3") or version-2 ("HFquilo2") notebook, by its
// extension in any case. None for any other extension or for a container
// whose directory (version 3) or tables (version 2) can't be read; every
// smaller fault skips that piece. why, when given, receives the reason.
std::optional<NotebookMetadata> GetMetadataForFile(const QString &path, QString *why = nullptr);

// The working record of one file's reading.
struct ImporterContext {
    QString text;             // each piece behind one space
    QStringList authors;
    QStringList rtfFileNames;  // version 2: media files of text zidir
    QStringList pdfFileNames;  // version 2: media files of PDF zidir
    bool version3 = false;
};

// The element readers, each on a decoder whose current event is the
// element's start tag.
void _ExtractSection(BWXmlDecoder &decoder, ImporterContext &context);
void _ExtractPage(BWXmlDecoder &decoder, ImporterContext &context);
void _ExtractNote(BWXmlDecoder &decoder, ImporterContext &context);
void _ExtractData(BWXmlDecoder &decoder, ImporterContext &context, bool holdsRtf);
// The text of the "run" elements of the engine's own text format.
void _ExtractLumx(const QByteArray &data, ImporterContext &context);
void _ExtractRtf(const QByteArray &data, ImporterContext &context);
void _ExtractPdf(const QByteArray &data, ImporterContext &context);

// The text without its marked spans: from a marker through the next one,
// again and again; a marker with none after it stays.
QString RemoveMarkedSpans(QString text);
