/*
 * Chooses the Word 3 or the Word 4-5 path by the first two bytes and passes one Word5ImportContext
 * through its steps. Both paths read the header, lay out the pieces, copy their text and remap
 * special characters. The formatted path also reads document properties, fonts and styles
 * beforehand, and afterwards applies runs, finishes styles, inserts knots, converts tables and
 * deletes hidden text. The first step that fails ends the import. Two scope guards release the
 * import state and put the pane's options back on every return.
 */
#include "word/word5Reader.h"

#include "edit/replaceRangeCore.h"
#include "knots/knot.h"
#include "panes/display.h"
#include "properties/propertyFetch.h"
#include "word/word5Steps.h"

#include <algorithm>

namespace {

constexpr uint32_t kWord3FibBytes = 128;
constexpr uint32_t kDopBytes = 32;
constexpr uint32_t kDopTabWidth = 14;
constexpr int32_t kWholeDocumentContents = 4;

// The pane shows everything, hidden text and raw knots, while the formatting
// is applied; its own display options come back however the import ends,
// since the document may be one that later pastes use.
class PaneDisplayOverride
{
public:
    explicit PaneDisplayOverride(Pane *pane) : m_pane(pane), m_saved(pane->displayOptions) {}
    ~PaneDisplayOverride()
    {
        // Text-only imports never call showEverything(), so for them there is nothing to restore
        // and no cache to reset.
        if (m_overridden) {
            m_pane->displayOptions = m_saved;
            ResetParaCache(m_pane);
        }
    }
    void showEverything()
    {
        OverridePaneContents(m_pane, kWholeDocumentContents);
        m_pane->displayOptions.paneContents = kWholeDocumentContents;
        m_pane->displayOptions.showEverything = 1;
        m_overridden = true;
    }

private:
    Pane *m_pane;
    DisplayOptions m_saved;
    bool m_overridden = false;
};

struct ImportStateRelease
{
    ~ImportStateRelease() { ReleaseWordImport(); }
};

// A file claiming more characters than it holds bytes is damaged: its count
// is refused before any room is made for the text.
bool TextFits(const Word5Bytes &file, uint64_t characters)
{
    return characters <= file.length();
}

Word5Result ReadDocumentProperties(Word5ImportContext *context)
{
    const Word5Fib &fib = context->fib;
    // A block of another size is skipped without error, and the default tab width stays as it was.
    if (fib.cbDop != kDopBytes)
        return Word5Result::kDone;
    if (!context->file.has(fib.fcDop, kDopBytes))
        return Word5Result::kWrongStructure;
    context->document->docProps.defaultTabWidth = WordTwipsToEmu(context->file.u16(fib.fcDop + kDopTabWidth));
    return Word5Result::kDone;
}

// Deletes the runs of hidden text; a deletion that fails ends the walk.
void RemoveHiddenText(LumaretDoc *document, Pane *pane)
{
    for (int32_t cp = 0; cp < document->userLength;) {
        DocRange run{document, cp, cp};
        PropertyRecord record;
        FetchCharProps(document, cp, &run, &record);
        if (run.limitCp <= cp)
            break;
        run.limitCp = std::min(run.limitCp, document->userLength);
        if (!record.props.charProps.hidden) {
            cp = run.limitCp;
            continue;
        }
        // After a deletion cp stays put, because the following text has moved down to it. With
        // hidden text at 10 to 15 in a document of 40, the length drops to 35 and the walk looks
        // at 10 again.
        run.firstCp = cp;
        const int32_t before = document->userLength;
        const int32_t limit = run.limitCp;
        if (!DeleteTextInRange(&run, pane))
            break;
        // What knots keep from a deletion stays, and the walk goes past it.
        if (document->userLength == before)
            cp = limit;
    }
}

Word5Result ReadFormatted(Word5ImportContext *context, PaneDisplayOverride *display)
{
    display->showEverything();
    // The runs must come before the remapping: they recognise special characters by the raw codes
    // that the text still holds.
    if (Word5Result result = _AddRuns(context); result != Word5Result::kDone)
        return result;
    _RemapSpecialChars(context->document, context->firstCp);
    if (Word5Result result = _FinishStyles(context); result != Word5Result::kDone)
        return result;
    if (!InsertPendingKnots() || !ConvertWordTables())
        return Word5Result::kFailed;
    // Deleting text shifts every later position. Pending knots and table marks were recorded by
    // position, so they have to be used up before this.
    RemoveHiddenText(context->document, context->pane);
    return Word5Result::kDone;
}

Word5Result ReadWord45(Word5ImportContext *context, PaneDisplayOverride *display)
{
    const Word5Bytes &file = context->file;
    if (!file.has(0, kWord5FibBytes))
        return Word5Result::kWrongStructure;
    context->fib = ReadWord45Fib(file);
    const Word5Fib &fib = context->fib;
    const bool formatted = fib.nFib > kWord5TextOnlyFib;
    if (formatted) {
        for (Word5Result (*step)(Word5ImportContext *) : {ReadDocumentProperties, _ReadFontTable, _ReadStyleSheet}) {
            if (Word5Result result = step(context); result != Word5Result::kDone)
                return result;
        }
    }
    if (fib.complex) {
        if (Word5Result result = _ReadPieceTable(context); result != Word5Result::kDone)
            return result;
    } else {
        // Summed in 64 bits, as three 32-bit counts from a damaged file could wrap to a small
        // number. The piece covers all three parts, while textLength below keeps to the main text.
        const uint64_t limit = uint64_t(fib.ccpText) + fib.ccpFtn + fib.ccpHdd;
        _MakeSinglePiece(context, fib.fcMin, uint32_t(std::min<uint64_t>(limit, kMaxDocumentLength)));
    }
    if (!TextFits(file, fib.ccpText))
        return Word5Failure(5016, Word5Result::kWrongStructure);
    context->textLength = int32_t(fib.ccpText);
    if (Word5Result result = _CopyPiecesText(context); result != Word5Result::kDone)
        return result;
    if (!formatted) {
        _RemapSpecialChars(context->document, context->firstCp);
        return Word5Result::kDone;
    }
    return ReadFormatted(context, display);
}

// Word 3 documents give their text only, ccpText + 1 characters.
bool ReadWord3(Word5ImportContext *context)
{
    const Word5Bytes &file = context->file;
    if (!file.has(0, kWord3FibBytes))
        return false;
    context->fib = ReadWord3Fib(file);
    const Word5Fib &fib = context->fib;
    // Widened before adding 1, so that a count of 0xFFFFFFFF does not become 0 and pass the size
    // test.
    const uint64_t characters = uint64_t(fib.ccpText) + 1;
    if (!TextFits(file, characters))
        return false;
    if (fib.complex) {
        if (_ReadPieceTable(context) != Word5Result::kDone)
            return false;
    } else {
        _MakeSinglePiece(context, fib.fcMin, uint32_t(characters));
    }
    context->textLength = int32_t(characters);
    if (_CopyPiecesText(context) != Word5Result::kDone)
        return false;
    _RemapSpecialChars(context->document, context->firstCp);
    return true;
}

} // namespace

bool ReadWord5Document(LumaretDoc *document, const uint8_t *bytes, uint32_t length, QString *message)
{
    if (document->paneCount == 0 && !SetupPane(document, nullptr))
        return false;
    Word5ImportContext context;
    context.document = document;
    context.pane = CurrentPane(document);
    context.file = Word5Bytes(bytes, length);
    // Created before the import state's guard and so destroyed after it: the state is released
    // first, then the options return.
    PaneDisplayOverride display(context.pane);
    if (!InitWordImport(document))
        return false;
    // Declared only once InitWordImport has succeeded, so a failed start releases nothing.
    const ImportStateRelease release;
    context.firstCp = KnotLimitCp(document, 0);

    // A file shorter than two bytes gets 0, which matches neither identifier and ends in the
    // not-supported message.
    const uint16_t ident = context.file.has(0, 2) ? context.file.u16(0) : 0;
    if (ident == kWord45Ident) {
        const Word5Result result = ReadWord45(&context, &display);
        if (result == Word5Result::kWrongStructure)
            *message = kWordWrongStructureMessage;
        return result == Word5Result::kDone;
    }
    // A Word 3 file that fails at any step falls through to the same code and message as an
    // unknown file; its own result is not told apart.
    if (ident == kWord3Ident && ReadWord3(&context))
        return true;
    Word5Failure(5001, Word5Result::kFailed);
    *message = kWord5NotSupportedMessage;
    return false;
}
