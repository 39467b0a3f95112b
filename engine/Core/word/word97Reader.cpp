#include "word/word97Reader.h"

#include "bwLog.h"
#include "edit/replaceRange.h"
#include "document/textFetch.h"
#include "knots/knot.h"
#include "knots/knotRecords.h"
#include "panes/display.h"
#include "properties/propertyFetch.h"
#include "word/word97Context.h"
#include "word/word97Formatting.h"
#include "word/word97Structures.h"
#include "word/wordImportState.h"

#include <exception>

// The import runs in a fixed order: the compound file and the FIB, the
// document properties, fonts and styles, the text piece by piece, then the
// formatting over the inserted text, the recorded knots and tables, and the
// removal of hidden text. Whatever ends it, the pane's display and the
// shared import state are put back.

namespace {

constexpr uint16_t kWordIdent = 0xA5EC;
constexpr uint16_t kMinNFib = 177;
constexpr uint16_t kCsw = 14;
constexpr uint16_t kCslw = 22;
constexpr int kDopTabWidth = 10;
constexpr int kDopMirrorMargins = 6;
constexpr int kDopBytesRead = 12;
const QString kEncryptedText = QStringLiteral("The file is password-protected and therefore cannot be read");

bool ReadFib(WordImportContext &context)
{
    const uint64_t available = std::min<uint64_t>(context.streams.streamSize(WordStream::kWordDocument), WordFib::kBytes);
    if (available < WordFib::kRgFcLcb)
        return FailWordImport(kWord97BadFib);
    uint8_t bytes[WordFib::kBytes] = {};
    // Through the stream's own sectors: they need not follow each other in the file.
    if (!FetchWordDataCore(context, WordStream::kWordDocument, 0, available, bytes))
        return false;
    WordFib &fib = context.fib;
    fib.nFib = WordU16(bytes + WordFib::kNFib);
    fib.flags = WordU16(bytes + WordFib::kFlags);
    if (WordU16(bytes + WordFib::kIdent) != kWordIdent || fib.nFib < kMinNFib
        || WordU16(bytes + WordFib::kCsw) != kCsw || WordU16(bytes + WordFib::kCslw) != kCslw
        || !(fib.flags & WordFib::kExtChar))
        return FailWordImport(kWord97BadFib);
    if (fib.flags & WordFib::kEncrypted) {
        if (context.errorText)
            *context.errorText = kEncryptedText;
        return FailWordImport(kWord97Encrypted);
    }
    fib.ccpText = std::max<int32_t>(0, int32_t(WordU32(bytes + WordFib::kCcpText)));
    // Pairs the FIB does not have, or that the stream does not hold, read as empty.
    const uint64_t pairs = std::min<uint64_t>({WordU16(bytes + WordFib::kCbRgFcLcb), WordFib::kPairsRead,
                                               (available - WordFib::kRgFcLcb) / 8});
    for (uint64_t pair = 0; pair < pairs; ++pair) {
        fib.fc[pair] = WordU32(bytes + WordFib::kRgFcLcb + 8 * pair);
        fib.lcb[pair] = WordU32(bytes + WordFib::kRgFcLcb + 8 * pair + 4);
    }
    if (fib.flags & WordFib::kWhichTableStream)
        context.streams.useTable1();
    return true;
}

bool OpenStreams(WordImportContext &context)
{
    if (!context.streams.open(context.file))
        return FailWordImport(kWord97NotCompoundFile);
    const CompoundFile &streams = context.streams;
    if (streams.streamSize(WordStream::kWordDocument) == 0
        || (streams.streamSize(WordStream::kTable0) == 0 && streams.streamSize(WordStream::kTable1) == 0))
        return FailWordImport(kWord97NoStreams);
    return ReadFib(context);
}

bool ReadDocumentProperties(WordImportContext &context)
{
    const uint32_t length = context.fib.lcbOf(FibPair::kDop);
    if (length < kDopBytesRead)
        return FailWordImport(kWord97ReadPastStream);
    const std::optional<QByteArray> dop = FetchWordData(context, WordStream::kTable0, context.fib.fcOf(FibPair::kDop), length);
    if (!dop)
        return false;
    const auto *bytes = reinterpret_cast<const uint8_t *>(dop->constData());
    DocProperties &properties = context.document->docProps;
    properties.defaultTabWidth = WordTwipsToEmu(WordU16(bytes + kDopTabWidth));
    properties.diffRightHeaders = bytes[0] & 1;
    properties.mirrorLayout = (bytes[kDopMirrorMargins] >> 5) & 1;
    return true;
}

// Lets the import see every character, hidden text included.
void ShowEverything(WordImportContext &context)
{
    Pane *pane = CurrentPane(context.document);
    if (!pane)
        return;
    context.savedOptions = pane->displayOptions;
    OverridePaneContents(pane, 4);
    pane->displayOptions.paneContents = 4;
    pane->displayOptions.showEverything = 1;
}

void RestoreDisplay(WordImportContext &context)
{
    Pane *pane = CurrentPane(context.document);
    if (!pane)
        return;
    OverridePaneContents(pane, context.savedOptions.paneContents);
    pane->displayOptions = context.savedOptions;
}

bool IsKink(LumaretDoc *document, int32_t cp)
{
    const char16_t unit = CharacterAtCp(document, cp);
    return unit == kKinkInLine || unit == kKinkParaEnd;
}

// Deletes the runs marked hidden (vanished field codes, hidden text, the text
// of form boundary paragraphs) around the knots' kinks, which stay, and so
// does a paragraph mark that ends a cell.
void RemoveHiddenText(LumaretDoc *document)
{
    int32_t cp = KnotLimitCp(document, 0);
    while (cp < document->userLength) {
        DocRange run{document, cp, cp};
        PropertyRecord record;
        FetchCharProps(document, cp, &run, &record);
        const int32_t limit = std::min(std::max(run.limitCp, cp + 1), document->userLength);
        if (!record.props.charProps.hidden) {
            cp = limit;
            continue;
        }
        int32_t end = cp;
        while (end < limit && !IsKink(document, end))
            ++end;
        if (end > cp && end < document->userLength && IsKink(document, end) && CharacterAtCp(document, end - 1) == u'\n')
            --end;
        if (end == cp) {
            ++cp;  // a kink, or the mark before one
            continue;
        }
        if (!ReplaceRangeSimple({document, cp, end}, nullptr, nullptr, 0))
            return;
    }
}

void ReleaseImportLocations(LumaretDoc *document)
{
    delete document->importLocations1;
    document->importLocations1 = nullptr;
    delete document->importLocations2;
    document->importLocations2 = nullptr;
}

bool ImportSteps(WordImportContext &context)
{
    if (!OpenStreams(context))
        return false;
    ShowEverything(context);
    if (!ReadDocumentProperties(context))
        return false;
    ReadWordFonts(context);
    if (!ImportWordStyleSheet(context) || !ReadWordPieces(context) || !InsertWordText(context))
        return false;
    UpdateWordCpArrays();
    if (!RecordWordFields(context) || !AddWordRuns(context))
        return false;
    ImportWordShapes(context);
    if (!InsertPendingKnots() || !ConvertWordTables() || !ConvertWordFields(context))
        return false;
    RemoveHiddenText(context.document);
    if (context.listsPresent)
        ConvertWordLists(context);
    return true;
}

} // namespace

bool ReadWord6Document(LumaretDoc *document, QByteArrayView file, QString *errorText)
{
    // Links and lists are made through a pane, as the user would make them.
    if ((document->paneCount == 0 && !SetupPane(document, nullptr)) || !InitWordImport(document))
        return false;
    WordImportContext context;
    context.document = document;
    context.file = file;
    context.errorText = errorText;
    context.firstCp = KnotLimitCp(document, 0);
    context.insertCp = context.firstCp;
    bool done = false;
    try {
        done = ImportSteps(context);
    } catch (...) {
        LogException(std::current_exception(), QStringLiteral("ReadWord6Document failed"));
        done = false;
    }
    if (context.savedOptions.paneContents != 0)
        RestoreDisplay(context);
    ReleaseImportLocations(document);
    ReleaseWordImport();
    if (!done)
        BW_ASSERT_FAILED("Word 6 import failed");
    return done;
}
