#include "text/visibleText.h"

#include "BWArrayCP.h"
#include "bwCharacters.h"
#include "bwLog.h"
#include "edit/editRange.h"
#include "knots/knot.h"
#include "properties/propertyFetch.h"
#include "edit/registeredRange.h"
#include "document/textFetch.h"
#include "knots/variable.h"
#include "document/document.h"
#include "tables/tableEdit.h"

#include <algorithm>

namespace {

// Cuts a stretch that lies inside a knot at its next kink.
void CutAtKinks(LumaretDoc *document, DocRange *stretch, DocRange *range)
{
    KinkEntry kink;
    if (KinkEntryAtCp(document, stretch->firstCp, &kink) && stretch->firstCp + 1 < stretch->limitCp)
        ++stretch->firstCp;
    const BWArrayCP *knots = document->knots;
    const int32_t next = knots->cpAfterCp(stretch->firstCp, nullptr);
    if (next != -1 && next < stretch->limitCp) {
        stretch->limitCp = next;
        range->firstCp = std::min(range->firstCp, next + 1);
    }
}

struct Extract
{
    QString text;
    bool withAffixes;
    // The first cp of the next table that may still be read as tab-separated
    // text; the stretches of a table read so are passed over up to skipUntil.
    int32_t nextTableCp;
    int32_t skipUntil;
};

// Reads the range's visible text into the extract as the document's main text
// shows it: plain text is asked for by no pane (a copy, an excerpt, a file).
void ExtractAsMainText(const DocRange &range, Extract *extract);

// The first cp of the first table that starts at or after cp; documentLength without one.
int32_t NextTableCp(const LumaretDoc *document, int32_t cp)
{
    const int32_t next = document->tableKnots->cpAfterCp(cp, nullptr);
    return next == -1 ? document->documentLength : next;
}

bool _AppendExtract(const DocRange &stretch, Pane *pane, const KnotInfo *knot, void *context);

// A table of one-paragraph cells reads as its rows of tab-separated cells: a
// copy of it is turned into text and read instead. False when the stretch is
// in no such table.
bool AppendTabbedTable(const DocRange &stretch, Extract *extract)
{
    LumaretDoc *document = stretch.lumaretDoc;
    DocRange table{document, stretch.firstCp, stretch.firstCp};
    if (stretch.firstCp <= extract->nextTableCp || !CpIsWithinKnot(document, stretch.firstCp, kKnotTable, &table, false)
        || !IsTabbedTable(table))
        return false;
    DocRange moved;
    const LumaretDocPtr move = NewMoveDoc(&table, &moved);
    if (!move)
        return false;
    DocRange copied{move.get(), moved.firstCp, moved.firstCp};
    if (!CpIsWithinKnot(move.get(), moved.firstCp, kKnotTable, &copied, false) || !TableToText(&copied, ViewlessPane(move.get()), false))
        return false;
    // The copy's body, now without the table's structure.
    const DocRange text{move.get(), moved.firstCp, move->userLength - 1};
    Extract inner{QString(), extract->withAffixes, move->documentLength, 0};
    ExtractAsMainText(text, &inner);
    extract->text += inner.text;
    extract->nextTableCp = NextTableCp(document, table.limitCp);
    extract->skipUntil = table.limitCp;
    return true;
}

void AppendAffix(QString *text, const uint16_t *affix)
{
    const uint16_t count = std::min<uint16_t>(affix[0], 4);
    for (uint16_t i = 1; i <= count; ++i)
        text->append(QChar(affix[i]));
}

bool _AppendExtract(const DocRange &stretch, Pane *pane, const KnotInfo *knot, void *context)
{
    auto *extract = static_cast<Extract *>(context);
    LumaretDoc *document = stretch.lumaretDoc;
    if (stretch.firstCp < extract->skipUntil || AppendTabbedTable(stretch, extract))
        return true;
    if (knot && knot->kink.knotType == kKnotVariable) {
        extract->text += VariableStringForKnot(*knot, pane);
        return true;
    }
    if (knot && knot->kink.knotType == kKnotLink && knot->kinkCount == 3) {
        extract->text += RawTextString(document, knot->kinkCps[1] + 1, knot->kinkCps[2]);
        return true;
    }
    for (int32_t cp = stretch.firstCp; cp < stretch.limitCp;) {
        PropertyRecord paragraph;
        DocRange para{};
        if (extract->withAffixes) {
            FetchParaProps(document, pane, cp, &para, &paragraph);
            if (para.firstCp == cp)
                AppendAffix(&extract->text, paragraph.props.paraProps.prefix);
        }
        int32_t end = cp;
        while (end < stretch.limitCp && !EndsParagraph(CharacterAtCp(document, end)))
            ++end;
        const QString run = RawTextString(document, cp, end);
        for (const QChar unit : run) {
            if (unit.unicode() > 0x0001)  // kink characters are structure, not text
                extract->text += unit;
        }
        // A kink that ends the paragraph closes it too, though the stretch stops before it.
        const bool closed = end < stretch.limitCp
                            || (end < document->documentLength && CharacterAtCp(document, end) == 0x0001);
        if (closed) {
            if (extract->withAffixes)
                AppendAffix(&extract->text, paragraph.props.paraProps.suffix);
            extract->text += u'\n';
        }
        cp = end + 1;
    }
    return true;
}

void ExtractAsMainText(const DocRange &range, Extract *extract)
{
    Pane mainText{};
    mainText.displayOptions.paneContents = 1;
    FetchVisibleText(range, &mainText, _AppendExtract, extract);
}

}  // namespace

void FetchVisibleText(const DocRange &range, Pane *pane, VisibleTextCallback callback, void *context)
{
    DocRange walk = range;
    LumaretDoc *document = range.lumaretDoc;
    RegisteredRange keep(&walk, 0);
    DocRange stretch{};
    while (GetNextEditRange(&walk, &stretch, pane, kEditScan, nullptr)) {
        if (stretch.limitCp <= stretch.firstCp)
            continue;
        KnotInfo knot;
        const KnotInfo *handed = nullptr;
        if (FetchKnot(document, stretch.firstCp, &knot, 0)) {
            const uint32_t type = knot.kink.knotType;
            if (type == kKnotChapter && knot.firstCp == stretch.firstCp)
                continue;
            if (type == kKnotTable && knot.firstCp == stretch.firstCp) {
                walk.firstCp = std::max(walk.firstCp, knot.firstCp + 2);
                continue;
            }
            if (type != kKnotRow && knot.firstCp == stretch.firstCp) {
                stretch.limitCp = std::min(stretch.limitCp, knot.limitCp);
                walk.firstCp = std::max(walk.firstCp, knot.limitCp);
                handed = &knot;
            } else {
                CutAtKinks(document, &stretch, &walk);
            }
        }
        if (!callback(stretch, pane, handed, context))
            return;
        walk.firstCp = std::max(walk.firstCp, stretch.limitCp);
        walk.limitCp = std::max(walk.limitCp, walk.firstCp);
    }
}

QString ExtractPlainText(const DocRange &range, bool withAffixes)
{
    Extract extract{QString(), withAffixes, NextTableCp(range.lumaretDoc, range.firstCp), 0};
    ExtractAsMainText(range, &extract);
    return extract.text.isEmpty() ? QString() : extract.text;
}

namespace {

// Where the excerpt of a knot at cp starts: at its shown text.
int32_t ExcerptStart(LumaretDoc *document, int32_t cp)
{
    KnotInfo knot;
    if (!FetchKnot(document, cp, &knot, kKnotAny))
        return cp;
    if (knot.kink.knotType == kKnotTable)
        return std::max(cp, knot.firstCp + 2);
    if (knot.extentClass != 1)
        return cp;
    switch (knot.kink.knotType) {
    case kKnotNote:
        BW_ASSERT_FAILED("Bad PaneContents");
        [[fallthrough]];
    case kKnotLink:
    case kKnotBookmark:
        return knot.kinkCount > 1 ? std::max(cp, knot.kinkCps[1] + 1) : cp;
    case kKnotTag:
        return knot.limitCp;
    case kKnotTocEntry:
        return std::max(cp, knot.firstCp + 1);
    default:
        return cp;
    }
}

// Cuts a text longer than the maximum after a break among the next ten units.
QString CutExcerpt(const QString &text, qsizetype maximum)
{
    if (text.size() <= maximum)
        return text;
    const qsizetype end = std::min(text.size(), maximum + 10);
    for (qsizetype i = maximum; i < end; ++i) {
        const CharType type = TypeOfChar(text.at(i).unicode());
        if (type == kCharSpace || type == kCharPunctuation || type == kCharControl)
            return text.left(i + 1);
    }
    return text.left(maximum);
}

} // namespace

QString ExtractStringFromCp(LumaretDoc *document, int32_t cp, int32_t limit, bool longText)
{
    cp = std::min(ExcerptStart(document, cp), document->userLength - 1);
    // Read as the main text shows it.
    DocRange paragraph;
    FetchMainTextParaProps(document, cp, &paragraph, nullptr);
    const DocRange excerpt{document, std::max(paragraph.firstCp, cp), std::min(limit, paragraph.limitCp - 1)};
    QString text;
    if (excerpt.limitCp > excerpt.firstCp)
        text = ExtractPlainText(excerpt, false);
    return CutExcerpt(text, longText ? 100 : 25);
}
