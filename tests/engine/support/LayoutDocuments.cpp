#include "LayoutDocuments.h"

#include "BWArray.h"
#include "BWArrayCP.h"
#include "lists/listMarker.h"
#include "knots/pictureObjects.h"
#include "knots/pictureRecords.h"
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
    FetchParaProps(document, CurrentPane(document), cp, &range, &record);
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

void SetKinkData(LumaretDoc *document, int32_t offset, uint32_t value, uint16_t half1)
{
    const uint64_t index = document->knots->indexOfCp(kBodyStart + offset);
    KinkEntry entry;
    document->knots->getEntry(&entry, index);
    entry.value = value;
    entry.half1 = half1;
    document->knots->replaceEntryAtIndex(index, &entry);
}

uint32_t AddPicture(LumaretDoc *document, const QSize &size, const QColor &fill)
{
    PictureEntry entry{};
    QImage image(size, QImage::Format_RGB32);
    image.fill(fill);
    entry.image = new LumaretImage(image, {}, QStringLiteral("png"));
    document->pictureInfos->addEntry(&entry);
    return static_cast<uint32_t>(document->pictureInfos->count() - 1);
}
