/*
 * Assembles the complete RTF in a fixed order: header, fonts and colours, list tables when the
 * range has lists, style sheet, document properties unless the options leave them out, then the
 * text, all gathered in state.output.
 */
#include "rtf/rtfWriter.h"

#include "panes/display.h"
#include "rtf/rtfKeys.h"
#include "rtf/rtfWriterState.h"

QString ExportRtf(const DocRange &range, const QString &attachmentFolder, uint32_t options)
{
    RtfWriterState state;
    state.range = range;
    state.attachmentFolder = attachmentFolder;
    state.options = options;
    state.pane = WholeDocumentPane(range.lumaretDoc);

    _EmitStructure(state, "{\\rtf1");
    _EmitControlWord(state, RtfKey("ansi"));
    _EmitControlAndValue(state, RtfKey("ansicpg"), 1252);
    _EmitControlAndValue(state, RtfKey("uc"), 1);
    _EmitStructure(state, "{\\*");
    _EmitControlWord(state, RtfKey("generator"));
    _EmitTextRunString(state, QStringLiteral("Harrowfen Lumaret 2.2.3"));
    _EmitStructure(state, "}\n");
    _EmitFontsAndColours(state);
    if (_RangeHasLists(state))
        _EmitListTables(state);
    _EmitStyleSheet(state);
    if (!(options & kRtfNoDocumentProperties))
        _EmitDocumentProperties(state);
    _EmitText(state, 0, range.firstCp, range.limitCp);
    _EmitStructure(state, "}\n");
    // Each output byte becomes the one unit of the same value, so 0xE9 stays 0xE9.
    return QString::fromLatin1(state.output.data(), qsizetype(state.output.size()));
}
