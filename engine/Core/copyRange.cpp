#include "copyRange.h"

#include "PropertyTable.h"
#include "bwLog.h"
#include "propertyFetch.h"
#include "style.h"

bool _MakePropsRelative(const DocRange &destination, const DocRange &source, int32_t sourceCp,
                        int32_t copyLimit, uint32_t sourceStyleIndex, PropertyRecord *record)
{
    LumaretDoc *target = destination.lumaretDoc;
    LumaretDoc *origin = source.lumaretDoc;
    const bool styled = record->propType == kPropPara || sourceStyleIndex != 0;
    const StyleEntry sourceStyle = StyleEntryAt(origin, styled ? sourceStyleIndex : 0);
    const PropertyRecord sourceBase =
        StoredRecordAt(origin, styled ? sourceStyle.firstFormatting : sourceStyle.secondFormatting);
    BW_ASSERT(sourceBase.propType == record->propType, "Bad propType", return false);

    const uint32_t mapped = OwnStyleIndex(*record);
    PropertyRecord targetBase;
    if (styled) {
        targetBase = StoredRecordAt(target, StyleEntryAt(target, mapped).firstFormatting);
    } else {
        DocRange paragraph{};
        PropertyRecord paragraphRecord;
        FetchParaProps(origin, nullptr, sourceCp, &paragraph, &paragraphRecord);
        uint32_t targetParagraphStyle = 0;
        if (copyLimit >= paragraph.limitCp) {
            bool created = false;
            if (!CopyStyle(target, origin, &paragraphRecord, &created))
                return false;
            targetParagraphStyle = paragraphRecord.props.paraProps.styleIndex;
        }
        targetBase = StoredRecordAt(target, StyleEntryAt(target, targetParagraphStyle).secondFormatting);
    }
    BW_ASSERT(targetBase.propType == record->propType, "Bad propType", return false);
    _ApplyStyleDifferences(target, targetBase, *record, sourceBase, false, record);
    SetOwnStyleIndex(record, mapped);
    return true;
}
