#include "lists/paraNumber.h"

#include "bwCharacters.h"
#include "knots/knot.h"
#include "knots/knotVisibility.h"
#include "properties/propertyFetch.h"
#include "styles/style.h"
#include "document/textFetch.h"
#include "text/visibleText.h"

namespace {

constexpr int kMaxNumberUnits = 255;

}  // namespace

bool _FetchNumber(const DocRange &stretch, Pane *, const KnotInfo *knot, void *context)
{
    auto *number = static_cast<ParaNumber *>(context);
    LumaretDoc *document = stretch.lumaretDoc;
    const int32_t first = stretch.firstCp;
    if (knot || first >= stretch.limitCp || EndsParagraph(CharacterAtCp(document, first)))
        return false;
    QString text(QStringLiteral(""));
    int32_t cp = first;
    const auto unitAt = [document](int32_t at) { return CharacterAtCp(document, at); };
    const auto room = [&] { return cp < stretch.limitCp && text.size() < kMaxNumberUnits; };
    while (room()) {
        const char16_t unit = unitAt(cp);
        const bool digit = TypeOfChar(unit) == kCharDigit;
        const bool comma = unit == u',' && !text.isEmpty() && cp + 1 < stretch.limitCp
                           && TypeOfChar(unitAt(cp + 1)) == kCharDigit;
        if (!digit && !comma)
            break;
        text += QChar(unit);
        ++cp;
    }
    if (!text.isEmpty()) {
        while (room() && TypeOfChar(unitAt(cp)) == kCharPunctuation)
            text += QChar(unitAt(cp++));
        while (room() && !EndsParagraph(unitAt(cp)) && TypeOfChar(unitAt(cp)) == kCharSpace)
            text += QChar(unitAt(cp++));
    }
    number->text = text;
    number->range = {document, first, first + int32_t(text.size())};
    return false;
}

QString _ParaNumberString(DocRange *range, Pane *pane)
{
    LumaretDoc *document = range->lumaretDoc;
    DocRange paragraph;
    PropertyRecord record;
    FetchParaProps(document, pane, range->firstCp, &paragraph, &record);
    ParaNumber number{QString(), *range};
    FetchVisibleText(paragraph, pane, _FetchNumber, &number);
    if (number.text.isEmpty() && CpIsWithinKnot(document, paragraph.firstCp, kKnotRow, nullptr, false)) {
        const int32_t first = FirstVisibleCpInPara(document, pane, paragraph.firstCp);
        *range = {document, first, first};
        return QStringLiteral("");
    }
    *range = number.range;
    return number.text;
}

void _SkipFirstTableRow(LumaretDoc *document, int32_t *cp)
{
    DocRange table{};
    if (!CpIsWithinKnot(document, *cp, kKnotTable, &table, false))
        return;
    KinkEntry start;
    KinkEntry firstRow;
    if (!KinkEntryAtCp(document, table.firstCp, &start)
        || !KinkEntryAtCp(document, table.firstCp + 1, &firstRow) || firstRow.knotType != kKnotRow
        || firstRow.kinkRole != kKinkStart)
        return;
    const PropertyRecord properties = StoredRecordAt(document, start.propertyIndex);
    if (properties.propType != kPropTable || !properties.props.tableProps.titleRow)
        return;
    const int32_t secondRow = KnotLimitCp(document, table.firstCp + 1);
    KinkEntry next;
    if (secondRow != kNoCp && secondRow < table.limitCp - 1 && KinkEntryAtCp(document, secondRow, &next)
        && next.knotType == kKnotRow && next.kinkRole == kKinkStart)
        *cp = secondRow;
}
