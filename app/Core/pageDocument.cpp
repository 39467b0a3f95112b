/*
 * Builds one rich-text document by adding piece after piece just before the final paragraph mark.
 * CreateDocumentForPage passes a copy of the page's notes to CreateDocumentForZidir, which sorts
 * them and lets each note append its own representation. The append functions report the range
 * they filled as first and end, the same form in which AddBorderToText takes the paragraphs to
 * frame. Several steps work on the current pane's selection, so they move it, and a selection must
 * be set right before the call that uses it.
 */
#include "Core/pageDocument.h"

#include "BWImage.h"
#include "bwMeasure.h"
#include "Core/noteOrder.h"
#include "Model/NBEngineHost.h"
#include "Model/NBLumaretDocument.h"
#include "Model/NBNote.h"
#include "Model/NBPage.h"
#include "Model/NBTextUndo.h"
#include "attributedText.h"
#include "borders/borderSpec.h"
#include "bwKolor.h"
#include "document/LumaretDoc.h"
#include "edit/replaceRangeCore.h"
#include "formatting/moleculeSelection.h"
#include "knots/picture.h"
#include "knots/pictureObjects.h"
#include "links/bookmark.h"
#include "panes/paneRecords.h"
#include "panes/select.h"
#include "properties/molecule.h"
#include "styles/styleApply.h"

#include <QTextDocument>

namespace {

constexpr int32_t kParagraphProperties = 1;
// The paragraph border atoms, and the border kind a note's border becomes.
constexpr uint32_t kBorderKindAtom = 25;
constexpr uint32_t kLineStyleAtom = 26;
constexpr uint32_t kLineWidthAtom = 27;
constexpr uint32_t kOffsetAtom = 28;
constexpr uint32_t kLineColourAtom = 29;
constexpr uint32_t kBackgroundAtom = 30;
constexpr uint32_t kThicknessAtom = 35;
constexpr uint32_t kInnerColourAtom = 36;
constexpr int32_t kNoteBorderKind = 7;
// A note's border kinds from "single" on are the line styles from 0 on.
constexpr int32_t kFirstLineBorderType = 2;

// The end of the text: before the final paragraph mark.
int32_t EndOfText(const LumaretDoc *document)
{
    // userLength counts the final mark, so a text holding nothing else has length 1 and its end at
    // 0.
    return document->userLength - 1;
}

// An empty range at the end of the text.
DocRange EndRange(LumaretDoc *document)
{
    // With both ends equal, replacing the range inserts without removing anything. It must be
    // taken anew for each insertion, since the end moves with the text.
    return DocRange{document, EndOfText(document), EndOfText(document)};
}

int32_t Emu(float points)
{
    // The conversion cuts off any fraction of a unit, towards zero.
    return int32_t(points * float(kEmuPerPoint));
}

} // namespace

std::unique_ptr<NBLumaretDocument> CreateDocumentForPage(const std::shared_ptr<NBPage> &page, bool withBookmarks)
{
    if (!page)
        return nullptr;
    // A copy, so that sorting leaves the page's own order of notes as it is.
    std::vector<std::shared_ptr<NBNote>> notes = page->notes();
    return CreateDocumentForZidir(page, notes, withBookmarks, true);
}

// The page may be null, which only leaves out its bookmark, but the list must hold no null notes.
// The caller's list stays sorted afterwards.
std::unique_ptr<NBLumaretDocument> CreateDocumentForZidir(const std::shared_ptr<NBPage> &page,
                                                          std::vector<std::shared_ptr<NBNote>> &notes,
                                                          bool withBookmarks, bool preserveBorder)
{
    std::unique_ptr<NBLumaretDocument> document = NBLumaretDocument::create();
    LumaretDoc *doc = document ? document->lumaretDoc() : nullptr;
    if (!doc)
        return nullptr;
    // A working document of nobody's: its edits record no undo.
    const PreparingDocumentScope preparing;
    doc->docType = kDocMove;
    SetupLumaretDocument(doc);
    SortNotesByPosition(notes);
    Pane *pane = CurrentPane(doc);
    if (withBookmarks && page) {
        DocRange end = EndRange(doc);
        ReplaceWithBookmark(&end, pane, page->guid(), page->safeName());
    }
    for (const std::shared_ptr<NBNote> &note : notes) {
        if (withBookmarks) {
            DocRange end = EndRange(doc);
            ReplaceWithBookmark(&end, pane, note->guid(), QString());
        }
        // A note that adds nothing gets no separator either, so it leaves no empty paragraph
        // behind.
        if (!note->appendRepresentationToDocument(*document, preserveBorder))
            continue;
        // Plain separator paragraphs: neither the note's formatting nor its
        // border. The first mark ends the note's last paragraph, which keeps
        // its own.
        DocRange end = EndRange(doc);
        // Kept because the replacement updates the range. If the text ends at 10, the two marks
        // land at 10 and 11; selecting from 11 resets the empty paragraph and leaves the mark at
        // 10 with the note's formatting.
        const int32_t first = end.firstCp;
        if (ReplaceRangeWithString(&end, pane, QStringLiteral("\n\n"))) {
            SelectCpsCore(doc, pane, first + 1, end.limitCp, false, false);
            ReturnToStyle(doc, pane);
        }
    }
    return document;
}

bool AppendTextToDocument(NBLumaretDocument &document, const QTextDocument &text, int32_t *first, int32_t *end)
{
    // Succeeds without writing first and end, so a caller that reads them must set them
    // beforehand.
    if (text.isEmpty())
        return true;
    LumaretDoc *doc = document.lumaretDoc();
    DocRange range = EndRange(doc);
    // Taken before the import moves the end. If the text ended at 10 and the import adds 5
    // characters, the reported range is 10 to 15.
    const int32_t start = range.firstCp;
    AttributedImportOptions options;
    options.pictures = true;
    if (!ImportAttributedText(&range, text, options))
        return false;
    if (first)
        *first = start;
    if (end)
        *end = EndOfText(doc);
    return true;
}

bool AppendImageToDocument(NBLumaretDocument &document, const BWImage *image, int32_t *first, int32_t *end)
{
    if (!image)
        return true;
    LumaretDoc *doc = document.lumaretDoc();
    Pane *pane = CurrentPane(doc);
    const int32_t start = EndOfText(doc);
    // InsertPicture is given no range, only the pane, so the place for the picture is set as an
    // empty selection.
    SelectCpsCore(doc, pane, start, start, false, false);
    // The engine keeps the picture's pixels, encoded as PNG.
    auto *picture = new LumaretImage(image->bitmap(), QByteArray(), QStringLiteral("png"));
    const bool inserted = InsertPicture(doc, pane, picture, QString(), 0);
    // Gives up the reference held since the new, whether or not the insertion worked; the pointer
    // must not be used after this.
    picture->release();
    if (!inserted)
        return false;
    // The picture stands in a paragraph of its own.
    DocRange after{doc, pane->selectState.firstCp, pane->selectState.limitCp};
    // The line end goes where InsertPicture left the selection, so nothing may move the selection
    // between the two steps. The positions are reported only once both insertions have succeeded.
    const char16_t lineEnd = u'\n';
    if (!ReplaceRangeCore(&after, pane, nullptr, &lineEnd, 1, false))
        return false;
    if (first)
        *first = start;
    if (end)
        *end = EndOfText(doc);
    return true;
}

void AddBorderToText(const BorderSpec &border, NBLumaretDocument &document, int32_t first, int32_t end)
{
    if (border.borderType == 0)
        return;
    const int32_t kind = kNoteBorderKind;
    // Border type 2 gives line style 0, type 3 gives 1, and so on.
    const int32_t lineStyle = border.borderType - kFirstLineBorderType;
    const int32_t width = Emu(border.lineWidth);
    const int32_t thickness = Emu(border.thickness);
    const int32_t offset = Emu(border.offset);
    MoleculePtr molecule(NewMolecule(kParagraphProperties, kBorderKindAtom, &kind));
    // The chain stops at the first atom that can't be added, and the whole border is then dropped
    // instead of being applied in part.
    bool built = molecule && AddAtomToMolecule(molecule.get(), kParagraphProperties, kLineStyleAtom, &lineStyle) &&
                 AddAtomToMolecule(molecule.get(), kParagraphProperties, kLineWidthAtom, &width) &&
                 AddAtomToMolecule(molecule.get(), kParagraphProperties, kThicknessAtom, &thickness) &&
                 AddAtomToMolecule(molecule.get(), kParagraphProperties, kOffsetAtom, &offset) &&
                 AddAtomToMolecule(molecule.get(), kParagraphProperties, kLineColourAtom, &border.lineKolor) &&
                 AddAtomToMolecule(molecule.get(), kParagraphProperties, kInnerColourAtom, &border.innerKolor);
    // A note without a valid background colour sets no background atom, so the border says nothing
    // about the paragraphs' background.
    if (built && KolorIsValid(border.backKolor))
        built = AddAtomToMolecule(molecule.get(), kParagraphProperties, kBackgroundAtom, &border.backKolor);
    if (!built)
        return;
    LumaretDoc *doc = document.lumaretDoc();
    Pane *pane = CurrentPane(doc);
    // The molecule is applied to the selection, so the range has to be selected first; the
    // selection stays there afterwards.
    SelectCpsCore(doc, pane, first, end, false, false);
    ApplyMoleculeToSelection(doc, pane, molecule.get(), 0, uint32_t(-1));
}
