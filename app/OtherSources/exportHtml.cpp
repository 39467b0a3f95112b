/*
 * Builds the export in memory first: one HtmlExport gathers page texts, anchors and links, while
 * pictures go straight to the images folder as backgrounds and notes are written. Links are put
 * down as placeholders, because a target's file name is known only after the last page.
 * ExportToHtml therefore collects the pages, names their files, resolves the links, then writes
 * pages, index and style sheet, and no other order works. The steps that can fail return false,
 * which stops the export.
 */
#include "OtherSources/exportHtml.h"

#include "BWAlertService.h"
#include "BWError.h"
#include "BWFileSystem.h"
#include "BWImage.h"
#include "Model/NBFileRef.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "OtherSources/exportHtmlContext.h"
#include "bwHtmlEscaping.h"
#include "bwHtmlSupport.h"
#include "bwImageBitmaps.h"
#include "bwKernelGraphics.h"
#include "bwLog.h"
#include "bwStrings.h"
#include "bwUniqueName.h"

#include <QDir>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QSet>

#include <cmath>
#include <exception>

// The export's course: the folder, the pages of each section, the links
// between them, then the files, the index and the style sheet. The notes on
// a page are exportHtmlNotes.cpp's.

namespace {

// Also the name of the one file when a single page is exported, whatever its title.
const QString kIndexFile = QStringLiteral("index.html");
// The colour of a page that shows none of its own.
constexpr Kolor kPlainPageKolor(255, 255, 255, 100);

// The general rules that open the style sheet. The text writer gets the same string later for its
// own classes, so this has to be in place before the first note.
QString StyleSheetStart()
{
    const double small = g_smallSystemFont ? g_smallSystemFont->pointSizeF() : -1;
    // pointSizeF() is -1 for a font sized in pixels, the same value used above when there is no
    // font; both fall back to the application's default font. The fraction is cut, so 10.5 gives
    // 10.
    const int size = int(small > 0 ? small : QFont().pointSizeF());
    return QStringLiteral("body { font-family:\"Lucida Grande\", sans-serif; font-size:%1pt; }\n").arg(size) +
           QStringLiteral("p { margin:0; padding:0; }\n"
                          "table { table-layout:fixed; border-collapse:collapse; empty-cells:show; }\n"
                          "td, th { vertical-align:top; text-align:left; font-weight:inherit; }\n"
                          "div { padding:0; }\n");
}

// The style sheet as ASCII: any other character (a font's name) as a CSS
// escape of exactly six hexadecimal digits, which needs no space after it.
QByteArray StyleSheetInAscii(const QString &css)
{
    QByteArray ascii;
    ascii.reserve(css.size());
    // Goes by whole code points, so a character outside the basic plane gives one escape rather
    // than one for each surrogate: U+00E9 becomes \0000e9 and U+1F600 becomes \01f600.
    for (const char32_t code : css.toUcs4()) {
        if (code < 0x80)
            ascii += char(code);
        else
            ascii += QStringLiteral("\\%1").arg(uint32_t(code), 6, 16, QLatin1Char('0')).toLatin1();
    }
    return ascii;
}

// The page's background picture, its scale and opacity applied, as a style
// attribute; or its colour when it has no picture; empty for neither.
QString BackgroundAttribute(HtmlExport &context, NBPage &page)
{
    if (const auto file = std::dynamic_pointer_cast<NBFileRef>(page.backgroundFileRef())) {
        // Opacity and scaling are in thousandths, so 1000 is a full or unscaled picture.
        const uint64_t opacity = page.backgroundOpacity();
        const uint64_t scaling = page.backgroundScaling();
        // An invisible picture still counts as the page's background: the colour is not used in
        // its place.
        if (opacity == 0)
            return QString();
        QString name;
        // Without scaling or fading the reference's own picture will do, and pages that share it
        // share one file. Otherwise a picture is drawn for this page.
        if (opacity == 1000 && scaling == 1000) {
            name = HtmlPictureName(context, *file);
        } else if (const std::shared_ptr<BWImage> image = file->image()) {
            // Sides are rounded down to whole pixels: 333 at a scaling of 500 is 166.5 and becomes
            // 166.
            const double width = std::floor(image->size().width() * double(scaling) / 1000);
            const double height = std::floor(image->size().height() * double(scaling) / 1000);
            // A scale no picture can be made at shows none.
            if (!(width >= 1 && height >= 1 && width <= kMaxImageSide && height <= kMaxImageSide &&
                  width * height <= double(kMaxImagePixels)))
                return QString();
            // Converted only after the check, since casting a double beyond int's range is
            // undefined. The check is a negated "all in range", so a NaN side fails it too.
            const QSize size{int(width), int(height)};
            QImage pixels(size, QImage::Format_ARGB32_Premultiplied);
            // A new QImage starts with undefined pixels, and the picture's see-through parts must
            // stay transparent.
            pixels.fill(Qt::transparent);
            {
                // The painter has its own block so that it has finished before the pixels are read
                // below.
                QPainter painter(&pixels);
                painter.setOpacity(std::min<double>(double(opacity) / 1000, 1));
                image->drawInRect(painter, QRectF(QPointF(0, 0), QSizeF(size)));
            }
            // Saved under a fresh GUID, because the result holds this page's scale and opacity and
            // must not replace the file named after the reference.
            if (const std::unique_ptr<BWImage> made = BWImage::initWithCGImage(pixels, QSizeF(size)))
                name = HtmlMadeImageName(context, *made, guidString());
        }
        // A background that can't be made is left off and the page goes on, whereas a note's
        // picture that can't be written stops the export.
        if (name.isEmpty())
            return QString();
        return QStringLiteral(" style=\"background-image:url(images/%1); background-attachment:scroll; "
                              "background-position:top left; background-repeat:%2;\"")
            .arg(createEscapedAttributeForHtml(name),
                 page.tileBackground() ? QStringLiteral("repeat") : QStringLiteral("no-repeat"));
    }
    const Kolor kolor = page.backgroundKolor();
    if (!KolorIsValid(kolor) || kolor == kPlainPageKolor)
        return QString();
    return QStringLiteral(" style=\"background-color:%1;\"").arg(CssColorString(kolor));
}

// Puts a link target on the current page and records which page holds it, for ResolveLinks. The
// "id" prefix matches the "#id" that the links end with; an XHTML id may not begin with a digit,
// as a GUID can.
void AddAnchor(HtmlExport &context, QString &text, const QString &guid)
{
    text += QStringLiteral("\t<a id=\"id%1\"></a>\n").arg(createEscapedAttributeForHtml(guid));
    context.anchors.insert(guid, context.currentPage());
}

// The head, the body tag with the background, and the anchors of the page,
// its section when it is the section's first, and the notebook while the
// first section is written.
void StartPage(HtmlExport &context, NBPage &page, bool firstOfSection)
{
    // This refers into the pages vector, so no page may be added before the last anchor is in.
    QString &text = context.pages.back().text;
    text = CreateHtmlPageHead(false);
    // The head ends with the body's start tag and a line feed.
    text.insert(text.size() - 2, BackgroundAttribute(context, page));
    if (context.sectionsDone == 0)
        AddAnchor(context, text, context.notebook.guid());
    if (firstOfSection)
        if (const std::shared_ptr<NBElement> section = page.parent())
            AddAnchor(context, text, section->guid());
    AddAnchor(context, text, page.guid());
}

bool ExportPage(HtmlExport &context, NBPage &page, bool firstOfSection)
{
    // The page is added before anything is written, because StartPage, AddAnchor and the note
    // writer work on the last page. Its section is the last name pushed, so the caller must push
    // that first: with two names the index is 1.
    context.pages.push_back({QString(), page.safeName(), QString(), int32_t(context.sectionNames.size()) - 1});
    StartPage(context, page, firstOfSection);
    // A note's position becomes its z-index, so later notes lie over earlier ones.
    const std::vector<std::shared_ptr<NBNote>> notes = page.notes();
    for (size_t i = 0; i < notes.size(); ++i)
        if (!WriteHtmlNote(context, *notes[i], int32_t(i)))
            return false;
    context.pages.back().text += QLatin1String("</body>\n</html>\n");
    return true;
}

// A section whose password was not given is left out and counts as done.
bool ExportSection(HtmlExport &context, NBSection &section)
{
    // Returns before the name is pushed, so a section left out takes no place in sectionNames.
    if (RefuseLockedSection(section, false))
        return true;
    context.sectionNames.push_back(section.safeName());
    const std::vector<std::shared_ptr<NBPage>> pages = section.pages();
    // Must be set before the section's first note: the room for the index link is added to a
    // note's position as it is written, and notes already written would stay 20 points too high.
    if (pages.size() >= 2)
        context.severalPages = true;
    for (size_t i = 0; i < pages.size(); ++i)
        if (!ExportPage(context, *pages[i], i == 0))
            return false;
    ++context.sectionsDone;
    return true;
}

bool IsFileNameCharacter(char32_t code)
{
    static const QString allowed = QStringLiteral("$-_+!*'(),");
    // The test against 0x80 has to come before the cast, which drops the upper bits: U+10024 would
    // turn into "$" and pass.
    return (code >= u'0' && code <= u'9') || (code >= u'a' && code <= u'z') || (code >= u'A' && code <= u'Z') ||
           (code < 0x80 && allowed.contains(QChar(char16_t(code))));
}

// Each page's file: its title with every other character as "_", numbered
// "-1", "-2" ... after a name an earlier page took. With more than one page
// "index.html" is the index's.
void NameFiles(HtmlExport &context)
{
    QSet<QString> taken;
    // A page titled "index" thus becomes "index-1.html" beside the real index.
    if (context.pages.size() != 1)
        taken.insert(kIndexFile);
    for (HtmlExportPage &page : context.pages) {
        QString base;
        for (const char32_t code : page.title.toUcs4())
            base += IsFileNameCharacter(code) ? QString(QChar(char16_t(code))) : QStringLiteral("_");
        page.fileName = base + QLatin1String(".html");
        // The titles "A b", "A_b" and "A b" give "A_b.html", "A_b-1.html" and "A_b-2.html". Each
        // candidate is checked against the set, so a page really titled "A_b-1" is not
        // overwritten. No "%" can be left in base, so the chained arg calls can't mistake it for a
        // marker.
        for (int32_t number = 1; taken.contains(page.fileName); ++number)
            page.fileName = QStringLiteral("%1-%2.html").arg(base).arg(number);
        taken.insert(page.fileName);
    }
}

// Every link's placeholder becomes the file of the page that holds its
// target's anchor (the first page when none does).
void ResolveLinks(HtmlExport &context)
{
    // A lone page is written as the index and not under its own file name, so its links must point
    // there.
    const bool onePage = context.pages.size() == 1;
    for (const HtmlLinkEntry &link : context.links) {
        BW_ASSERT(link.pageIndex >= 0 && size_t(link.pageIndex) < context.pages.size(), "Link on no page", continue);
        // Page 0 exists here, as the check above has found the link on a page.
        const int32_t target = context.anchors.value(link.targetGuid, 0);
        const QString file = onePage ? kIndexFile : context.pages.at(size_t(target)).fileName;
        QString &text = context.pages[size_t(link.pageIndex)].text;
        // The closing "#" keeps link 1 from matching inside link 12. It is put back after the file
        // name, so the placeholder of link 7 followed by "#idX" ends up as "A_b.html#idX".
        const QString placeholder = QStringLiteral("%1%2#").arg(QLatin1String(kHtmlLinkPlaceholder)).arg(link.linkNumber);
        const qsizetype at = text.indexOf(placeholder);
        if (at >= 0)
            text.replace(at, placeholder.size(), createEscapedAttributeForHtml(file) + u'#');
    }
}

// Writes one file into the export folder. The reason for a failure is kept in context.error, and
// callers only pass the false on.
bool WriteFile(HtmlExport &context, const QString &name, const QByteArray &bytes)
{
    QString error;
    if (WriteExportFile(QDir(context.folder).filePath(name), bytes, &error))
        return true;
    context.error = QStringLiteral("\"%1\" can't be written: %2").arg(name, error);
    return false;
}

// One page alone is the index; more pages each get the index link and a
// line of the index, under their section's heading when sections are listed.
bool WritePages(HtmlExport &context)
{
    if (context.pages.size() == 1) {
        HtmlExportPage &page = context.pages.front();
        FinishHtmlPage(page.text, page.fileName, false);
        return WriteFile(context, kIndexFile, page.text.toUtf8());
    }
    // The index grows as the pages are written and is saved after the last, so a page that fails
    // leaves no index behind. With no pages at all it is written without entries.
    QString index = CreateHtmlPageHead(false);
    const QString indent = context.listSections ? QStringLiteral("margin-left:22pt;") : QString();
    // No section has this index, so the first page gets its heading.
    int32_t previousSection = -1;
    for (HtmlExportPage &page : context.pages) {
        FinishHtmlPage(page.text, page.fileName, true);
        if (!WriteFile(context, page.fileName, page.text.toUtf8()))
            return false;
        // A section's pages follow one another, so a change of index marks a new section: pages of
        // sections 0, 0 and 2 give headings before the first and third. A section without pages
        // gets none.
        if (context.listSections && page.section != previousSection)
            index += QStringLiteral("\t<p style=\"font-size:16pt;\">%1</p>\n")
                         .arg(createEscapedStringForHtml(context.sectionNames.at(size_t(page.section))));
        previousSection = page.section;
        // The three values go in with one arg call, so a title containing "%1" is not filled in by
        // mistake.
        index += QStringLiteral("\t<p style=\"font-size:14pt;%1\"><a href=\"%2\">%3</a></p>\n")
                     .arg(indent, createEscapedAttributeForHtml(page.fileName), createEscapedStringForHtml(page.title));
    }
    index += QLatin1String("</body>\n</html>\n");
    FinishHtmlPage(index, kIndexFile, false);
    return WriteFile(context, kIndexFile, index.toUtf8());
}

// One call serves both folders, as the images folder lies inside the export folder. It must
// succeed before any page is begun, because pictures are saved while the notes are written.
bool MakeFolders(HtmlExport &context)
{
    BWError error;
    if (BWFileSystem::defaultFileSystem().createFolder(context.imagesFolder, true, &error))
        return true;
    GiveAlert(QStringLiteral("Can't export."), QStringLiteral("I can't create the export folder \"%1\". %2")
                                                   .arg(context.imagesFolder, error.failureReason));
    return false;
}

bool ExportNotebook(HtmlExport &context)
{
    std::vector<std::shared_ptr<NBSection>> sections;
    for (const std::shared_ptr<NBElement> &child : context.notebook.children())
        if (auto section = std::dynamic_pointer_cast<NBSection>(child))
            sections.push_back(std::move(section));
    // Decided before the first note, so the count includes sections that ExportSection then leaves
    // out.
    if (sections.size() >= 2)
        context.severalPages = context.listSections = true;
    for (const std::shared_ptr<NBSection> &section : sections)
        if (!ExportSection(context, *section))
            return false;
    return true;
}

} // namespace

// The page also stands for the larger scopes: its section and notebook are looked up from it, and
// without either nothing happens. Exceptions from the export end in the log and don't reach the
// caller.
void ExportToHtml(ExportRecord &record, ExportScope scope, const std::shared_ptr<NBPage> &page, bool show)
{
    NBNotebook *notebook = page ? NotebookOfPage(*page) : nullptr;
    const std::shared_ptr<NBSection> section = page ? SectionOfPage(*page) : nullptr;
    if (!notebook || !section)
        return;
    try {
        notebook->save(CurrentElementTime());
        // Checked before a folder is made, so a refused page leaves none behind.
        if (scope == ExportScope::Page && RefuseLockedSection(*section, true))
            return;
        HtmlExport context(*notebook);
        context.styleSheet = StyleSheetStart();
        QString name;
        switch (scope) {
        case ExportScope::Page:
            // Internal links to elements at or below this one become links between the pages;
            // others keep their address. It has to be set before the first note is written.
            context.exportedGuid = page->guid();
            name = ExportName(page->name(), QStringLiteral("Page"));
            break;
        case ExportScope::Section:
            context.exportedGuid = section->guid();
            name = ExportName(section->name(), QStringLiteral("Section"));
            break;
        default:
            context.exportedGuid = notebook->guid();
            name = ExportName(notebook->name(), QStringLiteral("Notebook"));
            break;
        }
        context.folder = UniqueFileName(record.path, name, QString());
        context.imagesFolder = QDir(context.folder).filePath(QStringLiteral("images"));
        if (!MakeFolders(context))
            return;
        // Up to here the path was the folder to export into. It changes once the new folder
        // exists, and a later failure leaves it naming the partly filled folder.
        record.path = context.folder;

        bool written = false;
        switch (scope) {
        case ExportScope::Page:
            // A single page bypasses ExportSection, so the name is pushed here; without it the
            // page's section index would be -1.
            context.sectionNames.push_back(section->safeName());
            written = ExportPage(context, *page, true);
            break;
        case ExportScope::Section: written = ExportSection(context, *section); break;
        default: written = ExportNotebook(context); break;
        }
        if (written) {
            // Names depend on the titles of all pages and links on the names, so both wait until
            // the last page is collected. The style sheet is complete only then too.
            NameFiles(context);
            ResolveLinks(context);
            written = WritePages(context) && WriteFile(context, QStringLiteral("styles.css"),
                                                       StyleSheetInAscii(context.styleSheet));
        }
        if (written && show)
            ShowExportResult(context.folder);
        // A background that couldn't be saved also leaves a reason in context.error, so the text
        // alone doesn't mean that the export failed.
        if (!written && !context.error.isEmpty())
            LogString(QStringLiteral("ExportToHtml failed. %1").arg(context.error));
    } catch (...) {
        LogException(std::current_exception(), QStringLiteral("ExportToHtml failed"));
    }
}
