#include "ListDocuments.h"

#include "BWArrayCP.h"
#include "TestDocuments.h"
#include "knots/knotEdit.h"
#include "lists/list.h"
#include "lists/listMarker.h"
#include "properties/property.h"
#include "properties/propertyFetch.h"
#include "edit/replaceRange.h"
#include "styles/style.h"

#include <gtest/gtest.h>

void SetParagraphLevel(LumaretDoc *document, int32_t first, int32_t limit, int32_t level)
{
    const uint32_t styleIndex =
        level < 0 ? 0 : StyleIndexForStyleId(document, kFirstListStyleId + uint32_t(level), true);
    PropertyRecord paragraph = StoredRecordAt(document, StyleEntryAt(document, styleIndex).firstFormatting);
    paragraph.props.paraProps.styleIndex = uint16_t(styleIndex);
    DocRange range{document, first, limit};
    EXPECT_TRUE(ApplyPropsToRange(&range, CurrentPane(range.lumaretDoc), paragraph));
}

ListProperties InheritingList(bool showAllLevels)
{
    ListProperties list{};
    list.showAllLevels = showAllLevels ? 1 : 0;
    return list;
}

ListDocument MakeListDocument(const std::vector<int32_t> &levels, const ListProperties &list)
{
    std::u16string body(1, kKinkInLine);
    for (size_t i = 0; i < levels.size(); ++i)
        body += u"p" + std::u16string(1, char16_t(u'0' + i)) + u"\n";
    const int32_t endOffset = int32_t(body.size());
    body += u"\1after\n";
    ListDocument made{DocumentWithBody(body, {{0, kKnotList, kKinkStart}, {endOffset, kKnotList, kKinkEnd}}),
                      kBodyStart, levels};
    LumaretDoc *document = made.document.get();
    PropertyRecord record;
    SetBaseProperties(kPropList, &record);
    record.props.listProps = list;
    SetPropsOnKink(document, document->knots->indexOfCpAfter(kBodyStart), IndexForProperties(document, record));
    for (size_t i = 0; i < levels.size(); ++i) {
        const int32_t first = kBodyStart + 1 + int32_t(3 * i);
        SetParagraphLevel(document, first, first + 3, levels[i]);
    }
    return made;
}

int32_t ListDocument::paragraphCp(size_t i) const
{
    DocRange paragraph;
    FetchParaProps(document.get(), CurrentPane(document.get()), listFirstCp + 1 + int32_t(3 * i), &paragraph, nullptr);
    return paragraph.firstCp;
}

QString ListDocument::marker(size_t i, const ListProperties &list) const
{
    const uint32_t level = levels[i] < 0 ? 0 : uint32_t(levels[i]);
    return ListEntryMarker(document.get(), CurrentPane(document.get()), document->listLevelCache, paragraphCp(i),
                           listFirstCp, level, list);
}

std::vector<QString> ListDocument::markers(const ListProperties &list) const
{
    std::vector<QString> all;
    for (size_t i = 0; i < levels.size(); ++i) {
        if (levels[i] < 0) {
            all.push_back(QStringLiteral("<normal>"));
            continue;
        }
        const QString text = marker(i, list);
        all.push_back(text.isNull() ? QStringLiteral("<none>") : text);
    }
    return all;
}
