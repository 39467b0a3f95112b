#pragma once

#include "html/htmlWriter.h"

#include <QHash>
#include <QSize>
#include <QString>

#include <cstdint>
#include <vector>

class BWImage;
class NBFileRef;
class NBNote;
class NBNotebook;

// The state of one HTML export, shared by the page writer (exportHtml.cpp)
// and the note writer (exportHtmlNotes.cpp).

// One exported page: its text until it is written, its title (the page's
// safe name), its file name and the section it came from.
struct HtmlExportPage {
    QString text;
    QString title;
    QString fileName;
    int32_t section;  // index into HtmlExport::sectionNames
};

struct HtmlExport {
    explicit HtmlExport(NBNotebook &exported) : notebook(exported) {}

    NBNotebook &notebook;
    QString exportedGuid;  // the page, section or notebook exported
    QString folder;
    QString imagesFolder;
    std::vector<HtmlExportPage> pages;
    std::vector<QString> sectionNames;  // of every section begun, in order
    bool listSections = false;  // the index shows section headings
    // Moves every note down to leave room for the index link; decided before
    // any note is written and never cleared.
    bool severalPages = false;
    QString styleSheet;
    std::vector<HtmlLinkEntry> links;
    QHash<QString, int32_t> anchors;  // element GUID to the page that holds its anchor
    QHash<QString, QString> pictureNames;  // file reference GUID to the file written for it
    int32_t sectionsDone = 0;
    int32_t textsWritten = 0;  // numbers the writer's classes over the whole export
    QString error;  // why the export failed

    int32_t currentPage() const { return int32_t(pages.size()) - 1; }
};

// Writes the note as the next block of the current page, at z-index zIndex;
// false when it cannot be written whole (the reason in error).
bool WriteHtmlNote(HtmlExport &context, NBNote &note, int32_t zIndex);

// The name in the images folder of the reference's picture: its own file
// copied once, or for TIFF its image saved again; empty when nothing could
// be written (the reason in error).
QString HtmlPictureName(HtmlExport &context, NBFileRef &file);
// The image saved in the images folder under the name (a GUID) with the
// saver's format and extension, at the size (empty: its own); the file's
// name, empty when it cannot be written.
QString HtmlMadeImageName(HtmlExport &context, const BWImage &image, const QString &name, QSize size = QSize());
