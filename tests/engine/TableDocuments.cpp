/*
 * Builds the text of a table together with the positions of its kinks, then makes a document of
 * both. The text and table calls append to the same body and return the builder, so they can be
 * chained; document leaves the builder unchanged and gives each table start the default table
 * properties.
 */
#include "TableDocuments.h"

#include "knot.h"
#include "knotEdit.h"
#include "property.h"

TableBody &TableBody::text(const std::u16string &text)
{
    m_body += text;
    return *this;
}

TableBody &TableBody::table(const std::vector<std::vector<std::u16string>> &rows, int32_t *offsetOut)
{
    // The offset is taken before the placeholder is appended, so it names the placeholder itself.
    // One row with the cell "a" gives K, K, a, newline, K, K, with kinks at 0, 1, 4 and 5.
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
    PropertyRecord normal;
    SetDefaultProperties(document.get(), kPropTable, &normal);
    for (const TestKink &kink : m_kinks) {
        if (kink.knotType == kKnotTable && kink.kinkRole == kKinkStart)
            SetTableProperties(document.get(), kBodyStart + kink.offset, normal.props.tableProps);
    }
    return document;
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
