#include "text/calculation.h"

#include "bwCharacters.h"
#include "document/textFetch.h"
#include "edit/insertText.h"
#include "properties/propertyFetch.h"

#include <algorithm>

bool ExpressionAtParagraph(LumaretDoc *document, Pane *pane, int32_t cp, DocRange *expression)
{
    if (cp < 0 || cp >= document->userLength)
        return false;
    DocRange paragraph{};
    FetchParaProps(document, pane, cp, &paragraph, nullptr);
    int32_t end = std::min(paragraph.limitCp, document->userLength);
    if (end > paragraph.firstCp && EndsParagraph(CharacterAtCp(document, end - 1)))
        --end;
    if (end <= paragraph.firstCp || CharacterAtCp(document, end - 1) != u'=')
        return false;
    int32_t start = paragraph.firstCp;
    for (int32_t at = end - 1; at-- > paragraph.firstCp;) {
        if (CharacterAtCp(document, at) == u':') {
            start = at + 1;
            break;
        }
    }
    while (start < end - 1 && TypeOfChar(CharacterAtCp(document, start)) == kCharSpace)
        ++start;
    *expression = {document, start, end};
    return true;
}

bool InsertCalculationResult(LumaretDoc *document, Pane *pane, int32_t equalsCp, const QString &result,
                             int32_t descriptor)
{
    if (equalsCp < 0 || equalsCp >= document->userLength || CharacterAtCp(document, equalsCp) != u'='
        || result.isEmpty())
        return false;
    PropertyRecord record;
    FetchCharProps(document, equalsCp, nullptr, &record);
    DocRange after{document, equalsCp + 1, equalsCp + 1};
    return InsertNewText(&after, pane, reinterpret_cast<const char16_t *>(result.utf16()), int32_t(result.size()),
                         record.props.charProps, descriptor, false);
}
