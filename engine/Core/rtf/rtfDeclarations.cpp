#include "rtf/rtfDeclarations.h"

#include "rtf/rtfTokenizer.h"

RtfCode _BuildFontMapping(RtfParseState &state)
{
    return _ScanToGroupEnd(state);
}

RtfCode _CreateColorTable(RtfParseState &state)
{
    return _ScanToGroupEnd(state);
}

RtfCode _CreateStyleSheet(RtfParseState &state)
{
    return _ScanToGroupEnd(state);
}

TextEncoding _EncodingForCodePage(int32_t codePage)
{
    switch (codePage) {
    case 932:
        return TextEncoding::ShiftJIS;
    case 1250:
        return TextEncoding::Windows1250;
    case 1251:
        return TextEncoding::Windows1251;
    case 1253:
        return TextEncoding::Windows1253;
    case 1254:
        return TextEncoding::Windows1254;
    case 10000:
        return TextEncoding::MacRoman;
    default:
        return TextEncoding::WindowsLatin1;
    }
}

void _ResolvePendingFormats(RtfParseState &)
{
}

uint32_t _RemapRtfFont(const RtfParseState &, int32_t, bool *substituted)
{
    *substituted = false;
    return kRtfNoFont;
}

void _ListBeforeText(RtfParseState &, std::u16string_view *)
{
}

void _ListBeforeParagraph(RtfParseState &)
{
}

bool _ApplyListLevelStyle(RtfParseState &, ParaProperties *)
{
    return true;
}
