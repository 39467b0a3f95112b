#include "TableDocuments.h"

#include "BWArrayCP.h"
#include "LayoutDocuments.h"
#include "knots/knot.h"
#include "knots/knotEdit.h"
#include "properties/property.h"

TableBody &TableBody::text(const std::u16string &text)
{
    m_body += text;
    return *this;
}

TableBody &TableBody::table(const std::vector<std::vector<std::u16string>> &rows, int32_t *offsetOut)
{
    auto kink = [this](KnotType type, KinkRole role) {
        m_kinks.push_back({static_cast<int32_t>(m_body.size()), type, role});
        m_body += u'K';  // written over with the kink character
    };
    if (offsetOut)
        *offsetOut = static_cast<int32_t>(m_body.size());
    kink(kKnotTable, kKinkStart);
    for (const std::vector<std::u16string> &cells : rows) {
        kink(kKnotRow, kKinkStart);
        for (size_t column = 0; column < cells.size(); ++column) {
            m_body += cells[column] + u'\n';
            kink(kKnotRow, column + 1 < cells.size() ? kKinkMiddle : kKinkEnd);
        }
    }
    kink(kKnotTable, kKinkEnd);
    return *this;
}

LumaretDocPtr TableBody::document(int32_t docType) const
{
    LumaretDocPtr document = DocumentWithBody(m_body, m_kinks, docType);
    giveNormalProperties(document.get());
    return document;
}

LumaretDocPtr TableBody::layoutDocument() const
{
    LumaretDocPtr document = LayoutDocument(m_body, m_kinks);
    giveNormalProperties(document.get());
    return document;
}

void TableBody::giveNormalProperties(LumaretDoc *document) const
{
    PropertyRecord normal;
    SetDefaultProperties(document, kPropTable, &normal);
    for (const TestKink &kink : m_kinks) {
        if (kink.knotType == kKnotTable && kink.kinkRole == kKinkStart)
            SetTableProperties(document, kBodyStart + kink.offset, normal.props.tableProps);
    }
}

void SetTableProperties(LumaretDoc *document, int32_t cp, const TableProperties &properties)
{
    PropertyRecord record;
    SetBaseProperties(kPropTable, &record);
    record.props.tableProps = properties;
    KnotInfo table;
    ASSERT_TRUE(FetchKnot(document, cp, &table, kKnotTable));
    SetPropsOnKink(document, table.kinkIndex, IndexForProperties(document, record));
}

std::string TableOutline(const LumaretDoc *document)
{
    const std::u16string text = DocumentText(document);
    std::string outline;
    for (int32_t cp = kBodyStart; cp < document->userLength; ++cp) {
        const char16_t unit = text[size_t(cp)];
        KinkEntry kink;
        if (unit <= kKinkParaEnd && KinkEntryAtCp(document, cp, &kink)) {
            const bool start = kink.kinkRole == kKinkStart;
            if (kink.knotType == kKnotTable)
                outline += start ? '{' : '}';
            else if (kink.knotType == kKnotRow)
                outline += start ? '[' : kink.kinkRole == kKinkEnd ? ']' : '|';
            else
                outline += '#';
        } else {
            outline += unit == u'\n' ? '/' : char(unit);
        }
    }
    return outline;
}

void SetCellKinkData(LumaretDoc *document, int32_t cp, uint32_t value, uint16_t half1, uint16_t half2)
{
    BWArrayCP *knots = document->knots;
    const uint32_t index = KinkIndexAtCp(document, cp);
    ASSERT_NE(index, kNoIndex);
    KinkEntry kink;
    knots->getEntry(&kink, index);
    kink.value = value;
    kink.half1 = half1;
    kink.half2 = half2;
    knots->replaceEntryAtIndex(index, &kink);
}
