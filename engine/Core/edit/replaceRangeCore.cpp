#include "edit/replaceRangeCore.h"

#include "BWArrayCP.h"
#include "bwLog.h"
#include "clip/copyRange.h"
#include "edit/deferDisplay.h"
#include "document/document.h"
#include "edit/editChange.h"
#include "edit/editRange.h"
#include "host/engineState.h"
#include "lists/list.h"
#include "properties/propertyFetch.h"
#include "edit/registeredRange.h"
#include "edit/replaceRange.h"
#include "styles/style.h"
#include "document/textFetch.h"

#include <algorithm>
#include <utility>

namespace {

uint32_t EditMode(const char16_t *text, int32_t length, bool ephemeralClear)
{
    if (length > 0)
        return EndsParagraph(text[0]) ? kEditInsertPara : kEditInsert;
    return ephemeralClear ? kEditClear : kEditDelete;
}

// Copies one stretch of another document into the destination range: text,
// paragraph runs, character runs, knots. On failure what was inserted goes.
bool CopyStretch(DocRange *destination, const DocRange &source, bool *stylesChanged,
                 CopiedPictures *pictures)
{
    DocRange copied = *destination;
    bool done = _CopyText(*destination, source, &copied);
    const DocRange placed{destination->lumaretDoc, destination->firstCp, copied.limitCp};
    done = done && _CopyProperties(placed, source, kNoCp, true, stylesChanged)
           && _CopyProperties(placed, source, source.limitCp, false, stylesChanged)
           && _CopyKnots(destination->lumaretDoc, destination->firstCp, source, stylesChanged, pictures);
    if (!done) {
        if (placed.limitCp > placed.firstCp)
            ReplaceRangeSimple(placed, nullptr, nullptr, 0);
        return false;
    }
    destination->limitCp = copied.limitCp;
    return true;
}

// Copies the source's stretches that may be copied out into an insertion point,
// one after another; the destination's limit follows the copy.
bool CopyInto(DocRange *destination, const DocRange &insertion, const DocRange &source,
              bool *stylesChanged, CopiedPictures *pictures, EditChange *report)
{
    DocRange remaining = source;
    RegisteredRange keepSource(&remaining, 0);
    DocRange stretch{};
    int32_t at = insertion.firstCp;
    DocRange into = insertion;
    // Copying out reads no display options: no pane of the source is needed.
    while (GetNextEditRange(&remaining, &stretch, nullptr, kEditCopyOut, nullptr)) {
        if (stretch.limitCp <= stretch.firstCp)
            continue;
        if (!CopyStretch(&into, stretch, stylesChanged, pictures)) {
            if (at > insertion.firstCp)
                ReplaceRangeSimple({destination->lumaretDoc, insertion.firstCp, at}, nullptr, nullptr, 0);
            return false;
        }
        at = into.limitCp;
        into = {destination->lumaretDoc, at, at};
    }
    destination->limitCp = at;
    report->postReplaceCp = at;
    return true;
}

// The replacement of the standard mode: the first editable stretch takes the
// text or the source's copy, the later ones are deleted.
bool ReplaceStretches(DocRange *destination, Pane *pane, DocRange *working, const DocRange *source,
                      const char16_t *text, int32_t length, bool ephemeralClear,
                      bool *stylesChanged, CopiedPictures *pictures, EditChange *report)
{
    uint32_t mode = source ? kEditPaste : EditMode(text, length, ephemeralClear);
    if (!source && working->firstCp == working->limitCp) {
        // An insertion point takes the text where it stands.
        const int32_t at = working->firstCp;
        if (!ReplaceRangeSimple(*working, destination, text, length, report))
            return false;
        report->postReplaceCp = at + length;
        return true;
    }
    bool pending = source || length > 0;
    DocRange stretch{};
    auto next = [&]() {
        if (working->firstCp == working->limitCp && pending) {
            // An insertion point yields itself once.
            stretch = *working;
            return true;
        }
        return GetNextEditRange(working, &stretch, pane, mode, source);
    };
    while (next()) {
        if (stretch.limitCp == stretch.firstCp && !pending) {
            if (mode == kEditInsertPara)
                mode = kEditInsert;
            continue;
        }
        if (stretch.firstCp < destination->firstCp)
            destination->firstCp = stretch.firstCp;
        if (source && pending) {
            // The stretch is cleared first; the copy goes where it began.
            DocRange cleared = stretch;
            if (stretch.limitCp > stretch.firstCp
                && !ReplaceRangeSimple(stretch, &cleared, nullptr, 0, report))
                return false;
            if (!CopyInto(destination, {stretch.lumaretDoc, stretch.firstCp, stretch.firstCp}, *source,
                          stylesChanged, pictures, report))
                return false;
        } else {
            if (!ReplaceRangeSimple(stretch, destination, text, length, report))
                return false;
            if (report->postReplaceCp == kNoCp)
                report->postReplaceCp = stretch.firstCp + length;
        }
        pending = false;
        text = nullptr;
        length = 0;
        if (mode == kEditInsertPara)
            mode = kEditInsert;
        else if (mode == kEditPaste)
            mode = kEditClear;
    }
    return true;
}

// After a deletion next to a chapter knot: the text before a chapter knot
// always ends with a paragraph mark, also before the last chapter (the only
// one that can need it in a document of two chapters, the first starting at 0).
void RepairChapterBoundary(LumaretDoc *document, EditChange *report)
{
    const int32_t at = report->postReplaceCp;
    if (document->chapterKnots->count() < 2 || at < 2)
        return;
    DocRange chapter;
    DocRange before;
    FetchChapterProps(document, at, &chapter, nullptr);
    FetchChapterProps(document, at - 2, &before, nullptr);
    if (before.firstCp == chapter.firstCp || before.limitCp != chapter.firstCp || chapter.firstCp < 1
        || CharacterAtCp(document, chapter.firstCp - 1) == u'\n')
        return;
    const char16_t mark = u'\n';
    ReplaceRangeSimple({document, chapter.firstCp, chapter.firstCp}, nullptr, &mark, 1, report);
}

}  // namespace

bool ReplaceRangeCore(DocRange *destination, Pane *pane, const DocRange *source, const char16_t *text,
                      int32_t length, bool raw)
{
    return ReplaceRangeCore(destination, pane, source, text, length, raw, nullptr);
}

bool ReplaceRangeCore(DocRange *destination, Pane *pane, const DocRange *source, const char16_t *text,
                      int32_t length, bool raw, EditChange *report)
{
    // The clear is armed for this edit alone, whichever way it ends.
    const bool ephemeralClear = std::exchange(g_ephemeralClearFlag, false);
    LumaretDoc *document = destination->lumaretDoc;
    BW_ASSERT(MayEditOnThisThread(document), "Not safe on secondary thread", return false);
    BW_ASSERT(raw || pane, "An edit without its pane", return false);
    if (!text)
        length = 0;
    if (source) {
        // Reading a document while inserting into it would read shifted text.
        BW_ASSERT(source->lumaretDoc != document, "Copying within same doc", return false);
        text = nullptr;
        length = source->limitCp - source->firstCp;
        if (!raw && length <= 0)
            source = nullptr;  // a plain deletion
    }
    if (int64_t{document->userLength} + length - (destination->limitCp - destination->firstCp)
        > kMaxDocumentLength) {
        document->maxCpExceeded = 1;
        return false;
    }
    DocRange working = *destination;
    RegisteredRange keep(&working, kRegisterPush);
    EditChange told;
    told.redrawReason = kRedrawText;
    InvalListCache({document, destination->firstCp, std::max(destination->firstCp + 1, destination->limitCp)});
    bool done;
    bool stylesChanged = false;
    CopiedPictures pictures;
    bool deferred = false;
    if (raw) {
        g_forceEdit = true;
        done = source ? CopyStretch(destination, *source, &stylesChanged, &pictures)
                      : ReplaceRangeSimple(working, destination, text, length, &told);
        g_forceEdit = false;
    } else {
        deferred = document->window != nullptr;
        if (deferred)
            DeferDisplay();
        // Replacing all visible text keeps the last paragraph mark.
        if (working.limitCp == document->userLength && working.limitCp > working.firstCp
            && working.firstCp == FirstVisibleCp(document, pane))
            --working.limitCp;
        done = false;
        if (working.firstCp >= document->documentLength)
            BW_ASSERT_FAILED("Attempt to edit past EOD");
        else
            done = ReplaceStretches(destination, pane, &working, source, text, length, ephemeralClear,
                                    &stylesChanged, &pictures, &told);
        if (told.postReplaceCp == kNoCp)
            told.postReplaceCp = destination->firstCp;
        if (done && length == 0)
            RepairChapterBoundary(document, &told);
    }
    const bool redrawn = deferred && UndeferDisplay(told.redrawReason);
    if (!redrawn && document->window && !IsDisplayDeferred() && told.redrawReason != kRedrawNone)
        FollowEdit(LayOutChange(document));
    if (report)
        AddEditReport(report, told);
    if (done && source)
        RenewCopiedBookmarks(document, source->lumaretDoc, destination->firstCp, destination->limitCp);
    if (stylesChanged && document->window)
        RebuildStyleList(document);
    return done;
}

QString WithoutKinkCharacters(QString string)
{
    for (QChar &unit : string) {
        if (unit.unicode() < 0x0002)
            unit = u' ';
    }
    return string;
}

bool ReplaceRangeWithString(DocRange *range, Pane *pane, const QString &string)
{
    const QString text = WithoutKinkCharacters(string);
    return ReplaceRangeCore(range, pane, nullptr, reinterpret_cast<const char16_t *>(text.utf16()),
                            int32_t(text.size()), false);
}

bool DeleteTextInRange(DocRange *range, Pane *pane)
{
    return DeleteTextInRange(range, pane, nullptr);
}

bool DeleteTextInRange(DocRange *range, Pane *pane, EditChange *report)
{
    if (range->limitCp <= range->firstCp)
        return true;
    ExpandDocRange(range, pane, kExpandSurrogates);
    return ReplaceRangeCore(range, pane, nullptr, nullptr, 0, false, report);
}
