#include "editSeams.h"

#include "BWArrayCP.h"
#include "LumaretHost.h"
#include "property.h"
#include "display.h"
#include "replaceRange.h"
#include "style.h"

bool ApplyCharMoleculeToRange(DocRange *range, const Molecule *molecule)
{
    if (range->limitCp <= range->firstCp)
        return true;
    LumaretDoc *document = range->lumaretDoc;
    DocRange split = *range;
    uint64_t limitIndex = 0;
    const int64_t firstIndex = SplitRuns(*range, &split, kPropChar, &limitIndex, kNoPropertyIndex);
    if (firstIndex < 0)
        return false;
    BWArrayCP *runs = document->charRuns;
    for (uint64_t i = uint64_t(firstIndex); i < limitIndex && i < runs->count(); ++i) {
        uint32_t index;
        const int32_t cp = runs->cpGetEntry(&index, i);
        PropertyRecord record = StoredRecordAt(document, index);
        ApplyMoleculeToProps(document, cp, &record, molecule);
        const uint32_t changed = IndexForProperties(document, record);
        if (changed == kNoPropertyIndex)
            return false;
        runs->replaceEntryAtIndex(i, &changed);
    }
    InvalText(*range, false);
    return true;
}
