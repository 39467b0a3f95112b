#include "LayoutDocuments.h"

#include "BWArrayCP.h"
#include "lists/listMarker.h"
#include "panes/display.h"
#include "properties/fontNames.h"
#include "properties/propertyFetch.h"

LumaretDocPtr LayoutDocument(const std::u16string &body, const std::vector<TestKink> &kinks,
                             const QString &font, int16_t quarto)
{
    LumaretDocPtr document = DocumentWithBody(body, kinks);
    const uint16_t fontIndex = static_cast<uint16_t>(IndexOfFont(font));
    EditCharacters(document.get(), 0, [fontIndex, quarto](CharProperties &properties) {
        properties.fontIndex = fontIndex;
        properties.quarto = quarto;
    });
    return document;
}

void EditParagraph(LumaretDoc *document, int32_t cp, const std::function<void(ParaProperties &)> &edit)
{
    PropertyRecord record;
    DocRange range{document, cp, cp};
    FetchParaProps(document, nullptr, cp, &range, &record);
    edit(record.props.paraProps);
    SetParaRun(document, range.firstCp, record);
    ResetParaCache(CurrentPane(document));
}

void EditCharacters(LumaretDoc *document, int32_t cp, const std::function<void(CharProperties &)> &edit)
{
    PropertyRecord record;
    DocRange range{document, cp, cp};
    FetchCharProps(document, cp, &range, &record);
    edit(record.props.charProps);
    SetCharRun(document, cp, record);
    document->charCacheIndex = ~0u;
}

std::vector<LaidOutLine> LayOutBody(LumaretDoc *document, float width, uint32_t flags)
{
    FormatLineState state;
    InitFormatLine(document, CurrentPane(document), &state, flags);
    const ListCountPass pass;
    std::vector<LaidOutLine> lines;
    for (int32_t cp = kBodyStart; cp < document->userLength;) {
        FormatLine(cp, Emu(width), &state);
        lines.push_back({state.firstCp, state.limitCp, state.height, state.baseline, state.leftEdge,
                         state.contentRight, state.naturalRight, state.stopCode, state.breakKind,
                         state.pullBack, state.endMarkWidth, state.overflow != 0});
        if (state.limitCp <= cp)
            break;
        cp = state.limitCp;
    }
    _ReleaseLineRuns(&state);
    return lines;
}
