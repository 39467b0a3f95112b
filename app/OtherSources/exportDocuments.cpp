/*
 * Turns a page, a section or a notebook into one RTF or one PDF file. For RTF the pages are
 * appended to a single working document, just before its final paragraph mark; when all text is
 * in, links are matched with bookmarks, unused bookmarks are deleted and the whole is written. The
 * matching has to wait, because a link may point to a section or page appended after it. RtfExport
 * carries the document, the scope and the counters through these steps. For PDF a collector
 * gathers the pages, and the file is written after the last one.
 */
#include "OtherSources/exportDocuments.h"

#include "BWArrayCP.h"
#include "Controllers/NBNotebookManager.h"
#include "Core/internalLink.h"
#include "Core/pageDocument.h"
#include "Model/NBEngineHost.h"
#include "Model/NBLumaretDocument.h"
#include "Model/NBNote.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Model/NBTextUndo.h"
#include "OtherSources/pageRendering.h"
#include "bwLog.h"
#include "bwUniqueName.h"
#include "document/LumaretDoc.h"
#include "document/textFetch.h"
#include "edit/replaceRange.h"
#include "edit/replaceRangeCore.h"
#include "knots/knot.h"
#include "knots/knotEdit.h"
#include "knots/variable.h"
#include "links/bookmark.h"
#include "panes/paneRecords.h"
#include "properties/fontNames.h"
#include "properties/property.h"
#include "properties/propertyRecords.h"
#include "rtf/rtfWriter.h"
#include "rtf/rtfdArchive.h"
#include "styles/style.h"

#include <QSet>

namespace {

// The heading of a section: 24-point bold Helvetica, centred, in a box of
// half-point black lines three points off the text.
constexpr int16_t kHeadingQuarto = 96;
constexpr int32_t kCentred = 1;
constexpr int32_t kBoxBorder = 7;
// Both lengths count 12700 to the point: 6350 is the half point of the line, 38100 the three
// points between line and text.
constexpr int32_t kHeadingLineWidth = 6350;
constexpr int32_t kHeadingLineOffset = 38100;
constexpr char16_t kPageBreak = u'\u000B';

// The link levels of an internal link.
constexpr int32_t kLinkNotebook = 1;
// The levels run without a gap from 1 to 4, which the range test for the notebook scope in
// TargetIsExported relies on.
constexpr int32_t kLinkSection = 2;
constexpr int32_t kLinkPage = 3;
constexpr int32_t kLinkNote = 4;

struct RtfExport {
    NBLumaretDocument &document;
    NBNotebook &notebook;
    ExportScope scope;
    QString exportedGuid;  // the page, section or notebook exported
    // Sections begun so far; while it is 0, the document's own chapter is still free for the next
    // one.
    int32_t sectionCount = 0;
    int32_t pageCount = 0;
};

LumaretDoc *EngineOf(RtfExport &context)
{
    return context.document.lumaretDoc();
}

// An empty range just before the final paragraph mark.
DocRange EndRange(LumaretDoc *document)
{
    // Worked out anew for each insertion, as userLength grows with the text: with a userLength of
    // 100 the range is 99 to 99, so new text lands before the last mark.
    return DocRange{document, document->userLength - 1, document->userLength - 1};
}

bool AppendText(LumaretDoc *document, const QString &text)
{
    DocRange end = EndRange(document);
    return ReplaceRangeWithString(&end, CurrentPane(document), text);
}

// A chapter for a later section, at the end of the text, entered in the
// chapter list; the cp of its start kink, kNoCp on failure.
int32_t AppendChapter(LumaretDoc *document)
{
    PropertyRecord chapter{};
    chapter.propType = kPropChapter;
    chapter.tableIndex = kNoPropertyIndex;
    chapter.props.chapterProps.columnCount = 1;
    DocRange end = EndRange(document);
    if (!InsertKnotCore(&end, CurrentPane(document), kKnotChapter, 0, 1, &chapter, 0, nullptr, false))
        return kNoCp;
    BWArrayCP *chapters = document->chapterKnots;
    const uint64_t holder = chapters->indexOfCpSafe(end.firstCp);
    const uint64_t after = holder == kBWNotFound ? chapters->count() : holder + 1;
    if (!chapters->insertEntry(nullptr, after, end.firstCp))
        return kNoCp;
    return end.firstCp;
}

// The section's heading paragraph, formatted, and its bookmark after it.
bool AppendSectionHeading(LumaretDoc *document, const NBSection &section)
{
    const QString name = section.safeName();
    const int32_t start = EndRange(document).firstCp;
    // The first line break ends the heading paragraph, the second leaves an empty one after it.
    // With start 50 and the name "Notes" the heading covers 50 to 56, and the bookmark goes in at
    // 57, clear of the box.
    if (!AppendText(document, name + QStringLiteral("\n\n")))
        return false;
    Pane *pane = CurrentPane(document);
    // The defaults fill the record first and the heading's own values follow; the other way round
    // the defaults would overwrite them.
    PropertyRecord characters{};
    SetDefaultProperties(document, kPropChar, &characters);
    characters.props.charProps.fontIndex = uint16_t(IndexOfFont(QStringLiteral("Helvetica")));
    characters.props.charProps.quarto = kHeadingQuarto;
    characters.props.charProps.bold = 1;
    PropertyRecord paragraph{};
    SetDefaultProperties(document, kPropPara, &paragraph);
    paragraph.props.paraProps.horzAlign = kCentred;
    BorderInfo &border = paragraph.props.paraProps.borderInfo;
    border.borderKind = kBoxBorder;
    border.lineWidth = kHeadingLineWidth;
    border.offset = kHeadingLineOffset;
    border.lineKolor = kOpaqueBlack;
    DocRange heading{document, start, start + int32_t(name.size()) + 1};
    if (!ApplyPropsToRange(&heading, pane, characters))
        return false;
    // Built again from start, since the call above got the range by address and may have changed
    // it.
    heading = DocRange{document, start, start + int32_t(name.size()) + 1};
    if (!ApplyPropsToRange(&heading, pane, paragraph))
        return false;
    DocRange end = EndRange(document);
    return ReplaceWithBookmark(&end, pane, section.guid(), name) != kNoIndex;
}

// Copies the page's text by way of a document made for it, which is destroyed on return. False
// when that document can't be made or an insertion fails.
bool ExportRtfPage(RtfExport &context, const std::shared_ptr<NBPage> &page)
{
    const std::unique_ptr<NBLumaretDocument> pageDocument = CreateDocumentForPage(page, true);
    LumaretDoc *source = pageDocument ? pageDocument->lumaretDoc() : nullptr;
    if (!source)
        return false;
    LumaretDoc *document = EngineOf(context);
    // The count is raised for the first page too, so the break goes before the second and later
    // pages: three pages get two breaks. ExportRtfSection sets it back to 0 for each section.
    if (context.pageCount++ != 0 && !AppendText(document, QString(kPageBreak)))
        return false;
    // Leaves out the knot at the start of the page's document, so that the page brings no chapter
    // of its own, and runs through its final paragraph mark.
    const DocRange text{source, KnotLimitCp(source, 0), source->userLength};
    DocRange end = EndRange(document);
    return ReplaceRangeCore(&end, CurrentPane(document), &text, nullptr, 0, false);
}

// A section whose password was not given counts as done.
bool ExportRtfSection(RtfExport &context, const std::shared_ptr<NBSection> &section)
{
    if (RefuseLockedSection(*section, false))
        return true;
    LumaretDoc *document = EngineOf(context);
    context.pageCount = 0;
    // The name goes right after the chapter's first kink, where a chapter
    // keeps its name; the first section names the document's own chapter.
    const int32_t chapter = context.sectionCount++ == 0 ? 0 : AppendChapter(document);
    if (chapter == kNoCp)
        return false;
    DocRange name{document, chapter + 1, chapter + 1};
    if (!ReplaceRangeWithString(&name, CurrentPane(document), section->safeName()) ||
        !AppendSectionHeading(document, *section))
        return false;
    for (const std::shared_ptr<NBPage> &page : section->pages())
        if (!ExportRtfPage(context, page))
            return false;
    return true;
}

// The page, section and notebook of an element of the notebook, as GUIDs.
QString SectionGuidOfPage(NBNotebook &notebook, const QString &pageGuid)
{
    const auto page = std::dynamic_pointer_cast<NBPage>(notebook.elementForGuid(pageGuid, kElementPage));
    const std::shared_ptr<NBSection> section = page ? SectionOfPage(*page) : nullptr;
    return section ? section->guid() : QString();
}

QString PageGuidOfNote(NBNotebook &notebook, const QString &noteGuid)
{
    const std::shared_ptr<NBElement> note = notebook.elementForGuid(noteGuid, kElementNote);
    const std::shared_ptr<NBElement> page = note ? note->parent() : nullptr;
    return page ? page->guid() : QString();
}

// Whether a link of the level to the target points inside what is exported.
bool TargetIsExported(RtfExport &context, int32_t level, const QString &target)
{
    NBNotebook &notebook = context.notebook;
    const QString &exported = context.exportedGuid;
    switch (context.scope) {
    case ExportScope::Page:
        switch (level) {
        // Needs no comparison, because ResolveLinks has already dropped links to other notebooks.
        case kLinkNotebook: return true;
        case kLinkSection: return target == SectionGuidOfPage(notebook, exported);
        case kLinkPage: return target == exported;
        case kLinkNote: return PageGuidOfNote(notebook, target) == exported;
        default: return false;
        }
    case ExportScope::Section:
        switch (level) {
        case kLinkNotebook: return true;
        case kLinkSection: return target == exported;
        case kLinkPage: return SectionGuidOfPage(notebook, target) == exported;
        case kLinkNote: return SectionGuidOfPage(notebook, PageGuidOfNote(notebook, target)) == exported;
        default: return false;
        }
    // In a whole notebook a known level is enough. A target in a section that was left out fails
    // later, for want of a bookmark.
    default: return level >= kLinkNotebook && level <= kLinkNote;
    }
}

// A bookmark without a name (a note's) takes the name given, which a link
// to it shows; false when it cannot. added gets the length of what went in.
bool NameBookmark(LumaretDoc *document, uint32_t bookmarkIndex, const QString &name, int32_t *added)
{
    *added = 0;
    if (name.isEmpty() || !BookmarkDisplayString(document, bookmarkIndex).isEmpty())
        return true;
    KnotInfo bookmark{};
    const int32_t cp = document->bookmarkKnots->cpAtIndex(bookmarkIndex);
    // The name lies between the second and third kink, so fewer than three leave no place for it.
    if (!FetchKnot(document, cp, &bookmark, kKnotBookmark) || bookmark.kinkCount < 3)
        return false;
    DocRange place{document, bookmark.kinkCps[1] + 1, bookmark.kinkCps[2]};
    if (!ReplaceRangeWithString(&place, CurrentPane(document), name))
        return false;
    *added = place.limitCp - place.firstCp;
    return true;
}

// Internal links to exported elements become links to their bookmarks (a
// field variable naming the bookmark, in the link style); the GUIDs of the
// bookmarks so used go to used.
void ResolveLinks(RtfExport &context, QSet<QString> &used)
{
    LumaretDoc *document = EngineOf(context);
    Pane *pane = CurrentPane(document);
    // Walks the kinks in text order. The search can find a kink at the very position it starts
    // from, so it goes on from cp + 1.
    for (int32_t cp = NextKnotCp(document, 0); cp != kNoCp; cp = NextKnotCp(document, cp + 1)) {
        if (KnotTypeAtCp(document, cp) != kKnotLink)
            continue;
        KnotInfo link{};
        if (!FetchKnot(document, cp, &link, kKnotLink) || link.kinkCount < 2)
            continue;
        // The address lies between the first two kinks, the text shown between the second and
        // third. With kinks at 10, 40 and 52 these are 11 to 40 and 41 to 52, limits not included.
        const QString address = RawTextString(document, link.kinkCps[0] + 1, link.kinkCps[1]);
        if (!address.startsWith(QLatin1String("hfquilo:"), Qt::CaseInsensitive))
            continue;
        InternalLinkInfo info;
        const int32_t level = IdentifyInternalLink(address, info, false);
        if (level == 0 || info.notebookGuid != context.notebook.guid() ||
            !TargetIsExported(context, level, info.targetGuid))
            continue;
        // The test above uses targetGuid, but the bookmark of a note link is looked up by the
        // extra part when there is one. The same GUID goes to used, where DeleteUnusedBookmarks
        // looks for it.
        const QString target = level == kLinkNote && !info.extra.isEmpty() ? info.extra : info.targetGuid;
        const uint32_t guidIndex = FindBookmarkGuidIndex(document, target);
        const uint32_t bookmarkIndex = BookmarkIndexForGuidIndex(document, guidIndex);
        if (guidIndex == kNoIndex || bookmarkIndex == kNoIndex)
            continue;
        // The field shows the bookmark's name: one without a name takes the
        // link's own text, so that the link does not show as unknown.
        const int32_t bookmarkCp = document->bookmarkKnots->cpAtIndex(bookmarkIndex);
        int32_t added = 0;
        if (link.kinkCount >= 3 &&
            !NameBookmark(document, bookmarkIndex, RawTextString(document, link.kinkCps[1] + 1, link.kinkCps[2]), &added))
            return;
        // A name put in before the link pushes the link along: with cp at 200 and a name of 7
        // characters it is fetched again at 207. A bookmark behind the link does not move it.
        if (bookmarkCp < link.firstCp) {
            cp += added;
            if (!FetchKnot(document, cp, &link, kKnotLink))
                return;
        }
        // The extra value is the index of the bookmark's GUID, not of the bookmark, whose own
        // index may move when unused ones are deleted.
        KinkEntry variable{};
        variable.value = kVarLink;
        variable.extra = guidIndex;
        DocRange range{document, link.firstCp, link.limitCp};
        if (!InsertKnotCore(&range, pane, kKnotVariable, 0, 0, nullptr, 1, &variable, false))
            return;
        ForceRangeToStyleId(&range, pane, kLinkStyleId);
        // Entered only once the field is in, so a link that was passed over does not keep its
        // bookmark.
        used.insert(target);
    }
}

// Bookmarks that no link uses go, the last first.
void DeleteUnusedBookmarks(LumaretDoc *document, const QSet<QString> &used)
{
    Pane *pane = CurrentPane(document);
    // Counting down keeps the lower indexes valid while entries go. The decrement follows the
    // test, so a count of 3 gives 2, 1, 0, and an empty list is not entered although the index is
    // unsigned.
    for (uint64_t index = document->bookmarkKnots->count(); index-- > 0;) {
        if (used.contains(BookmarkGuid(document, uint32_t(index))))
            continue;
        const int32_t cp = document->bookmarkKnots->cpAtIndex(index);
        DocRange knot{document, cp, cp};
        // The range starts empty at the start kink and is passed by address to be stretched over
        // the whole knot, so that no kink stays behind.
        if (CpIsWithinKnot(document, cp, kKnotBookmark, &knot, false))
            DeleteTextInRange(&knot, pane);
    }
}

void SelectPageAgain(const std::shared_ptr<NBPage> &page)
{
    if (NBNotebookManager *manager = NBNotebookManager::current())
        manager->selectPage(page);
}

} // namespace

// Fills a fresh document by scope, resolves its links and writes it. On entry record.path is the
// folder, on success the file. A locked section makes a page export return false, but is merely
// passed over in the other scopes.
bool ExportToWord(ExportRecord &record, ExportScope scope, const std::shared_ptr<NBPage> &page, bool show)
{
    NBNotebook *notebook = page ? NotebookOfPage(*page) : nullptr;
    const std::shared_ptr<NBSection> section = page ? SectionOfPage(*page) : nullptr;
    std::unique_ptr<NBLumaretDocument> document = NBLumaretDocument::create();
    LumaretDoc *engine = document ? document->lumaretDoc() : nullptr;
    if (!engine || !notebook || !section)
        return false;
    // A working document of nobody's: its edits record no undo.
    const PreparingDocumentScope preparing;
    engine->docType = kDocMove;
    SetupLumaretDocument(engine);

    RtfExport context{*document, *notebook, scope, QString()};
    bool result = true;
    QString name;
    switch (scope) {
    case ExportScope::Section:
        context.exportedGuid = section->guid();
        name = ExportName(section->name(), QStringLiteral("Section"));
        result = ExportRtfSection(context, section);
        break;
    case ExportScope::Page:
        if (RefuseLockedSection(*section, true))
            return false;
        context.exportedGuid = page->guid();
        name = ExportName(page->name(), QStringLiteral("Page"));
        result = ExportRtfPage(context, page);
        break;
    default:
        context.exportedGuid = notebook->guid();
        name = ExportName(notebook->name(), QStringLiteral("Notebook"));
        for (const std::shared_ptr<NBElement> &child : notebook->children()) {
            const auto each = std::dynamic_pointer_cast<NBSection>(child);
            if (each && !ExportRtfSection(context, each)) {
                result = false;
                break;
            }
        }
        break;
    }

    // Nothing is written when only the final paragraph mark follows the first chapter's knot: with
    // the knot's limit at 12 and a userLength of 13, 12 < 12 is false, and result stays as it was.
    if (KnotLimitCp(engine, 0) < engine->userLength - 1) {
        QSet<QString> used;
        // Has to come first, since it fills used: with the set still empty, the deletion would
        // take every bookmark before a link could find it.
        ResolveLinks(context, used);
        DeleteUnusedBookmarks(engine, used);
        const QString rtf = ExportRtf(DocRange{engine, 0, engine->userLength}, QString(), kRtfNoStyles);
        const QString path = UniqueFileName(record.path, name, QStringLiteral("rtf"));
        QString error;
        // The outcome of the write replaces an earlier failure, so a document cut short by a
        // failing section still counts as exported.
        result = WriteRtfFile(path, rtf, &error);
        if (result)
            record.path = path;
        else
            LogString(QStringLiteral("RTF write failed for %1. %2").arg(page->guid(), error));
    }
    document.reset();
    if (scope != ExportScope::Page)
        SelectPageAgain(page);
    if (show && result)
        ShowExportResult(record.path);
    return result;
}

// Unlike ExportToWord this is all or nothing: the first page that can't be added means no file at
// all. The caller learns of success from record.path, which changes from the folder to the file.
void ExportToOnePdf(ExportRecord &record, ExportScope scope, const std::shared_ptr<NBPage> &page, bool show)
{
    NBNotebook *notebook = page ? NotebookOfPage(*page) : nullptr;
    const std::shared_ptr<NBSection> section = page ? SectionOfPage(*page) : nullptr;
    if (!notebook || !section)
        return;
    PagePdfCollector collector;
    // A section whose password was not given counts as done.
    const auto exportSection = [&collector](const std::shared_ptr<NBSection> &each) {
        if (RefuseLockedSection(*each, false))
            return true;
        for (const std::shared_ptr<NBPage> &sectionPage : each->pages())
            if (!collector.appendPage(sectionPage))
                return false;
        return true;
    };
    bool result = true;
    QString name;
    switch (scope) {
    case ExportScope::Section:
        name = ExportName(section->name(), QStringLiteral("Section"));
        result = exportSection(section);
        break;
    case ExportScope::Page:
        if (RefuseLockedSection(*section, true))
            return;
        name = ExportName(page->name(), QStringLiteral("Page"));
        result = collector.appendPage(page);
        break;
    default:
        name = ExportName(notebook->name(), QStringLiteral("Notebook"));
        for (const std::shared_ptr<NBElement> &child : notebook->children()) {
            const auto each = std::dynamic_pointer_cast<NBSection>(child);
            if (each && !exportSection(each)) {
                result = false;
                break;
            }
        }
        break;
    }
    bool written = false;
    // Locked sections and sections without pages add nothing, so the count can be 0 without a
    // failure; no file is written then.
    if (result && collector.pageCount() > 0) {
        const QString path = UniqueFileName(record.path, name, QStringLiteral("pdf"));
        QString error;
        written = WriteExportFile(path, collector.finish(), &error);
        if (written)
            record.path = path;
        else
            LogString(QStringLiteral("PDF write failed for %1. %2").arg(page->guid(), error));
    }
    if (scope != ExportScope::Page)
        SelectPageAgain(page);
    // Tests written and not result, because an export without pages succeeds without a file.
    if (show && written)
        ShowExportResult(record.path);
}
