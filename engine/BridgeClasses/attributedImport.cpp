#include "attributedImportBlocks.h"
#include "attributedImportTable.h"

#include "bwLog.h"
#include "document/textFetch.h"
#include "edit/replaceRangeCore.h"
#include "panes/paneRecords.h"

#include <QTextDocument>
#include <QTextFrame>

#include <exception>

// Rich text goes in as stretches of paragraphs and tables in their order.

namespace {

// A stretch of the rich text: paragraphs, or one table.
struct Piece
{
    std::vector<QTextBlock> blocks;
    const QTextTable *table = nullptr;
};

std::vector<Piece> PiecesOf(const QTextDocument &text)
{
    std::vector<Piece> pieces;
    for (const RichTextItem &item : ItemsOf(text.rootFrame()->begin())) {
        if (item.table) {
            pieces.push_back(Piece{{}, item.table});
            continue;
        }
        if (pieces.empty() || pieces.back().table)
            pieces.emplace_back();
        pieces.back().blocks.push_back(item.block);
    }
    return pieces;
}

// Starts a paragraph at the cp unless one starts there.
bool EnsureParagraphBreak(LumaretDoc *document, Pane *pane, int32_t *cp)
{
    if (EndsParagraph(CharacterAtCp(document, *cp - 1)))
        return true;
    DocRange at{document, *cp, *cp};
    if (!ReplaceRangeWithString(&at, pane, QStringLiteral("\n")))
        return false;
    *cp = at.limitCp;
    return true;
}

// Puts the pieces at the empty range's cp; the range becomes the new text.
// They go in from the last, each before those after it: finding the knot
// around a cp walks back over the knots before it, so the text being
// formatted keeps none of the new ones before it.
bool ImportPieces(DocRange *range, Pane *pane, const std::vector<Piece> &pieces,
                  const AttributedImportOptions &options)
{
    LumaretDoc *document = range->lumaretDoc;
    int32_t cp = range->firstCp;
    if (!pieces.empty() && pieces.front().table && !EnsureParagraphBreak(document, pane, &cp))
        return false;
    const int32_t lengthBefore = document->userLength;
    for (size_t i = pieces.size(); i-- > 0;) {
        const Piece &piece = pieces[i];
        if (piece.table) {
            int32_t at = cp;
            if (!ImportTable(document, pane, &at, *piece.table, options))
                return false;
        } else {
            DocRange at{document, cp, cp};
            if (!ImportBlocks(&at, pane, piece.blocks, options, i + 1 < pieces.size()))
                return false;
        }
    }
    range->limitCp = cp + document->userLength - lengthBefore;
    return true;
}

// Gives the document the page the rich text was read with.
void ApplyDocumentAttributes(LumaretDoc *document, const DocumentAttributes &attributes)
{
    DocProperties &page = document->docProps;
    if (attributes.background) {
        page.backgroundKolor = KolorOf(QBrush(*attributes.background));
        page.fillPage = 1;
    }
    const auto measure = [](const std::optional<double> &points, int32_t &field) {
        if (points)
            field = Emu(*points);
    };
    measure(attributes.leftMargin, page.margins.left);
    measure(attributes.topMargin, page.margins.top);
    measure(attributes.rightMargin, page.margins.right);
    measure(attributes.bottomMargin, page.margins.bottom);
    measure(attributes.defaultTabInterval, page.defaultTabWidth);
}

} // namespace

DocumentAttributes DocumentAttributesOf(const QTextDocument &text)
{
    DocumentAttributes attributes;
    const QTextFrameFormat page = text.rootFrame()->frameFormat();
    if (page.hasProperty(QTextFormat::BackgroundBrush) && page.background().style() != Qt::NoBrush)
        attributes.background = page.background().color();
    return attributes;
}

bool ImportAttributedText(DocRange *range, const QTextDocument &text, const AttributedImportOptions &options)
{
    LumaretDoc *document = range->lumaretDoc;
    Pane *pane = ViewlessPane(document);
    if (!pane)
        return false;
    // The new text goes in after the text it replaces, which goes only once
    // all of it is in: a failed import leaves the text as it was.
    const int32_t lengthBefore = document->userLength;
    DocRange imported{document, range->limitCp, range->limitCp};
    bool done = false;
    try {
        done = ImportPieces(&imported, pane, PiecesOf(text), options);
    } catch (...) {
        LogException(std::current_exception(), QStringLiteral("Import failed"));
    }
    if (!done) {
        LogString("Import failed; the text stays as it was");
        DocRange partial{document, imported.firstCp, imported.firstCp + document->userLength - lengthBefore};
        if (partial.limitCp > partial.firstCp)
            DeleteTextInRange(&partial, pane);
        return false;
    }
    DocRange replaced = *range;
    if (replaced.limitCp > replaced.firstCp && !DeleteTextInRange(&replaced, pane))
        return false;
    range->limitCp = imported.limitCp - (range->limitCp - range->firstCp);
    ApplyDocumentAttributes(document, options.attributes);
    return true;
}
