/*
 * Reads an OPML outline tag by tag and adds an indented paragraph for an entry and another for its
 * note. _OpenOpml maps tag names to keys, lets FindBody move the decoder to the body, then walks
 * the outline tags while an OpmlState carries the depth and the insertion point from entry to
 * entry. _AddTextForOpml inserts at that point and moves it behind the new text, so entries keep
 * the order of the file.
 */
#include "import/opmlImport.h"

#include "BWXmlDecoder.h"
#include "bwMeasure.h"
#include "bwPathStrings.h"
#include "edit/replaceRangeCore.h"
#include "host/engineState.h"
#include "host/lumaretConfig.h"
#include "knots/knot.h"
#include "links/link.h"
#include "panes/paneRecords.h"
#include "panes/select.h"
#include "formatting/moleculeRange.h"
#include "properties/molecule.h"
#include "properties/propertyFetch.h"

#include <QUrl>

#include <algorithm>

namespace {

enum OpmlKey : int32_t { kKeyBody = 1, kKeyOutline = 2, kKeyOpml = 3 };

constexpr int32_t kIndentInch = 228'600;    // 0.25 inch in EMU
constexpr int32_t kIndentCentimetre = 360'000;
constexpr uint32_t kAtomLeftIndent = 18;
// A deeper outline stays at the indent of 22 inches, wider than any page.
constexpr int64_t kMaxIndent = 22 * 914'400;

struct OpmlState
{
    DocRange target;
    Pane *pane;
    // Starts one above the top level, so the first outline tag brings it to 0, the margin.
    int32_t depth = -1;
    int32_t indentStep;
};

// The extension is taken from the URL's path, so a query behind it doesn't matter. A null url, as
// passed for notes, gives false.
bool LinksOut(const QString &url)
{
    const bool web = url.startsWith(QLatin1String("http://")) || url.startsWith(QLatin1String("https://"));
    return web && pathExtension(QUrl(url).path()).compare(QLatin1String("opml"), Qt::CaseInsensitive) != 0;
}

void _AddTextForOpml(OpmlState &state, const QString &text, const QString &url)
{
    LumaretDoc *document = state.target.lumaretDoc;
    const int32_t entryStart = state.target.firstCp;
    if (LinksOut(url)) {
        SelectCpsCore(document, state.pane, entryStart, entryStart, false, false);
        if (InsertLink(document, state.pane, url, text, true))
            state.target.limitCp = state.pane->selectState.firstCp;
    } else {
        ReplaceRangeWithString(&state.target, state.pane, text);
    }
    // Collapses the range to the end of the text; otherwise the line feed would replace what was
    // just inserted.
    state.target.firstCp = state.target.limitCp;
    ReplaceRangeWithString(&state.target, state.pane, QStringLiteral("\n"));
    state.target.firstCp = state.target.limitCp;

    // Multiplied in 64 bits so that a very deep outline can't overflow before the cap. In inches,
    // depth 3 gives 685,800 EMU, and from depth 88 on the result stays at 20,116,800.
    const auto indent = int32_t(std::min(int64_t(state.indentStep) * state.depth, kMaxIndent));
    if (indent <= 0)
        return;
    const MoleculePtr molecule(NewMolecule(kPropPara, kAtomLeftIndent, &indent));
    if (!molecule)
        return;
    DocRange paragraph{document, 0, 0};
    _SetParaRange(document, state.pane, state.target.firstCp - 1, &paragraph);
    // Text with line feeds of its own makes several paragraphs. For "ab", a line feed and "cd"
    // inserted at 100, the last one starts at 103, so the range is widened back to the paragraph
    // at 100.
    if (entryStart < paragraph.firstCp) {
        DocRange first{document, 0, 0};
        _SetParaRange(document, state.pane, entryStart, &first);
        paragraph.firstCp = first.firstCp;
    }
    ApplyMoleculeToRange(paragraph, state.pane, molecule.get(), 0, false);
}

// Moves to the outline's "body", skipping what comes before it.
bool FindBody(BWXmlDecoder &decoder)
{
    if (!decoder.getNextTag() || decoder.key() != kKeyOpml)
        return false;
    while (decoder.getNextTag()) {
        if (decoder.key() == kKeyBody)
            return decoder.startTag();
        if (decoder.startTag() && !decoder.endTag())
            decoder.skipTag();
    }
    return false;
}

} // namespace

OpmlResult _OpenOpml(LumaretDoc *document, const QString &path)
{
    std::optional<BWError> error;
    const std::unique_ptr<BWXmlDecoder> decoder = BWXmlDecoder::createWithFile(path, &error);
    if (!decoder || (document->paneCount == 0 && !SetupPane(document, nullptr)))
        return OpmlResult::kNotOpml;
    decoder->setKeyDecoder({{QStringLiteral("body"), kKeyBody},
                            {QStringLiteral("outline"), kKeyOutline},
                            {QStringLiteral("opml"), kKeyOpml}});
    if (!FindBody(*decoder))
        return OpmlResult::kNotOpml;

    OpmlState state;
    state.pane = ViewlessPane(document);
    const int32_t start = KnotLimitCp(document, 0);
    state.target = {document, start, start};
    state.indentStep = g_lumaretConfig.distanceUnit == kUnitCentimetres ? kIndentCentimetre : kIndentInch;
    while (decoder->getNextTag() && decoder->key() == kKeyOutline) {
        const bool opens = decoder->startTag();
        const bool closes = decoder->endTag();
        const QString text = decoder->stringAttributeForTag(u"text");
        if (!opens) {
            --state.depth;
            continue;
        }
        // An entry without text adds no paragraph but still counts as a level when it isn't
        // self-closed, because its end tag will subtract one.
        if (text.isNull()) {
            if (!closes)
                ++state.depth;
            continue;
        }
        QString url = decoder->stringAttributeForTag(u"htmlUrl");
        // The first attribute present wins, even if LinksOut then turns it down.
        if (url.isNull())
            url = decoder->stringAttributeForTag(u"url");
        if (url.isNull())
            url = decoder->stringAttributeForTag(u"xmlUrl");
        ++state.depth;
        _AddTextForOpml(state, text, url);
        const QString note = decoder->stringAttributeForTag(u"_note");
        if (!note.isNull()) {
            ++state.depth;
            _AddTextForOpml(state, note, QString());
            --state.depth;
        }
        // No end tag follows a self-closed entry, so its level is taken back here. With B
        // self-closed inside A, depth is 0 for A, 1 for B, 0 again, and -1 after A's end tag.
        if (closes)
            --state.depth;
    }
    return OpmlResult::kRead;
}
