#include "rtf/rtfFormatting.h"

bool _ExecuteCharKeyword(RtfParseState &, CharProperties *)
{
    return true;
}

bool _ExecuteParaKeyword(RtfParseState &, ParaProperties *)
{
    return true;
}

bool _ExecuteBorderKeyword(RtfParseState &, BorderInfo *)
{
    return true;
}

bool _ExecuteChapterKeyword(RtfParseState &, ChapterProperties *)
{
    return true;
}

bool _ExecuteFrameKeyword(RtfParseState &, FrameProperties *)
{
    return true;
}

bool _ExecuteDocumentKeyword(RtfParseState &)
{
    return true;
}
