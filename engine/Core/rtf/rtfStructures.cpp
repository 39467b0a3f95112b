#include "rtf/rtfStructures.h"

#include "rtf/rtfTokenizer.h"

bool _ExecuteTableKeyword(RtfParseState &)
{
    return true;
}

bool _InOwnTableDefinition(const RtfParseState &)
{
    return false;
}

RtfCode _ImportPicture(RtfParseState &state)
{
    return _ScanToGroupEnd(state);
}

void _ExitTableIfColsExceeded(RtfParseState &)
{
}

void _StructuresBeforeText(RtfParseState &, std::u16string_view)
{
}

bool _StructuresBeforeParagraph(RtfParseState &)
{
    return true;
}

void _CloseLinkAtGroupEnd(RtfParseState &)
{
}

RtfCode _FinishStructures(RtfParseState &)
{
    return kRtfContinue;
}
