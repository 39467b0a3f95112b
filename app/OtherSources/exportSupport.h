#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>

class NBNotebook;
class NBPage;
class NBSection;

// What the exporters share: the formats and scopes the export dialog hands
// them, file names made from element names, and the refusal of sections
// whose password has not been given.

// The export formats; the values are those the dialog stores.
enum class ExportFormat : int32_t {
    FilesPicturesInside = 0,  // a folder of note files, pictures kept inside text
    FilesPicturesApart = 1,   // the same, the pictures of texts as files beside them
    PdfPerPage = 2,
    Html = 3,
    RtfdPerPage = 4,
    TextPerPage = 5,
    WebArchive = 6,  // no exporter writes it
    RtfPerPage = 7,
    OneRtf = 8,
    Archive = 9,  // a zipped archive of a page or section
    Template = 10,
    OnePdf = 11,
};

// What is exported around the current page; any value beyond the section
// exports the notebook.
enum class ExportScope : int32_t {
    Page = 0,
    Section = 1,
    Notebook = 2,
    AllNotebooks = 3,
};

// The destination folder going in; the file written coming out, when the
// exporter writes one file.
struct ExportRecord {
    QString path;
};

// The element's name without punctuation, cleaned, or the fallback when
// nothing is left.
QString ExportName(const QString &name, const QString &fallback);

// The section when its password was not given: the user is told that the
// section ("It was not exported.") or the page in it ("The page was not
// exported.") was left out. False when the section may be exported.
bool RefuseLockedSection(const NBSection &section, bool pageExport);

// The notebook and section the page belongs to; null when it has none.
NBNotebook *NotebookOfPage(NBPage &page);
std::shared_ptr<NBSection> SectionOfPage(const NBPage &page);

// Makes the folder with any missing parents; tells the user when it cannot
// ("Export failed.").
bool CreateExportFolder(const QString &path);

// Writes the file whole or not at all; false with the reason.
bool WriteExportFile(const QString &path, const QByteArray &bytes, QString *error);

// Shows the written file or folder where it lies.
void ShowExportResult(const QString &path);
