#include "host/engineState.h"

#include "ThreadIdentity.h"
#include "bwLog.h"
#include "edit/registeredRange.h"
#include "edit/undoRecord.h"
#include "host/lumaret.h"
#include "host/lumaretConfig.h"
#include "formatting/brush.h"
#include "text/typingHistory.h"
#include "word/wordImportState.h"

LumaretHost *g_host = nullptr;
LumaretDoc *g_prefDoc = nullptr;
LumaretConfig g_lumaretConfig;
FontFaceLookup g_fontFaceLookup = PlatformFontFaceLookup();
LumaretPasteboard *g_generalPasteboard = nullptr;
QStringList g_clipboardTypes;
PasteboardClassifier g_pasteboardClassifier = nullptr;
std::optional<BWXmlKeyTable> g_documentKeyDecoder;
QHash<int32_t, QString> g_keyEncoder;
uint32_t g_textChunkUnits = kDefaultTextChunkUnits;
uint32_t g_lineTableBlockSlots = kDefaultLineTableBlockSlots;
float g_checkboxSize = kDefaultCheckboxSize;
float g_checkboxShift = kDefaultCheckboxShift;

std::shared_ptr<const QStringList> g_fontNames = std::make_shared<const QStringList>();
std::mutex g_fontNamesMutex;
std::atomic<uint32_t> g_fontListGeneration{0};
QList<QPair<QString, QString>> g_textReplacements;
std::mutex g_textReplacementsMutex;
std::atomic<uint8_t> g_dayFirstDates{0};

constinit thread_local bool g_ephemeralClearFlag = false;
constinit thread_local bool g_editingKnot = false;
constinit thread_local bool g_forceEdit = false;
thread_local std::vector<RegisteredSlot> g_registeredRanges;
constinit thread_local const ThreadOwnedDocument *g_ownedDocuments = nullptr;

TextUndoEntry g_currentEntry{};
TextUndoEntry g_previousEntry{};
LumaretDoc *g_pendingDocument = nullptr;
Pane *g_pendingPane = nullptr;
int32_t g_pendingDescriptor = 0;
DocRange g_caseGroupRange{};
uint32_t g_caseGroupUndoID = 0;
int32_t g_deferCount = 0;
DocRange g_deferredRange{};
uint32_t g_suppressSelectScroll = 0;
uint8_t g_suppressVarPageNum = 0;
TypingHistory g_typingHistory{};
LumaretDoc *g_clipboardDoc = nullptr;
LumaretDocPtr g_dragClipboard;
DocRange g_dragSourceRange{};
LumaretPasteboard *g_copyPasteboard = nullptr;
int32_t g_clipboardCounter = 0;
bool g_addPasteboardTypes = false;
int32_t g_smartPasteCount = 0;
BrushState g_brush{};
WordImportState g_wordImport;
BrushState g_savedBrush{};

bool OnMainThread()
{
    thread_local const bool mainThread = platform::IsMainThread();
    return mainThread;
}

ThreadOwnedDocument::ThreadOwnedDocument(const LumaretDoc *document)
    : m_document(document), m_outer(g_ownedDocuments)
{
    g_ownedDocuments = this;
}

ThreadOwnedDocument::~ThreadOwnedDocument()
{
    BW_ASSERT(g_ownedDocuments == this, "Owned documents released out of order");
    g_ownedDocuments = m_outer;
}

bool ThreadOwnedDocument::covers(const LumaretDoc *document) const
{
    for (const ThreadOwnedDocument *mark = this; mark; mark = mark->m_outer) {
        if (mark->m_document == document)
            return true;
    }
    return false;
}

bool MayEditOnThisThread(const LumaretDoc *document)
{
    return OnMainThread() || (g_ownedDocuments && g_ownedDocuments->covers(document));
}

void ResetEngineStateForTests()
{
    // The documents first: freeing them may still read the state below.
    g_dragClipboard.reset();
    g_dragSourceRange = DocRange{};
    QuitLumaret();
    FreeMolecule(g_brush.molecule);
    FreeMolecule(g_savedBrush.molecule);

    g_host = nullptr;
    g_lumaretConfig = LumaretConfig{};
    g_fontFaceLookup = PlatformFontFaceLookup();
    g_generalPasteboard = nullptr;
    g_clipboardTypes.clear();
    g_pasteboardClassifier = nullptr;
    g_documentKeyDecoder.reset();
    g_keyEncoder.clear();
    g_textChunkUnits = kDefaultTextChunkUnits;
    g_lineTableBlockSlots = kDefaultLineTableBlockSlots;
    g_checkboxSize = kDefaultCheckboxSize;
    g_checkboxShift = kDefaultCheckboxShift;
    {
        const std::lock_guard<std::mutex> lock(g_fontNamesMutex);
        g_fontNames = std::make_shared<const QStringList>();
    }
    g_fontListGeneration.fetch_add(1, std::memory_order_relaxed);
    {
        const std::lock_guard<std::mutex> lock(g_textReplacementsMutex);
        g_textReplacements.clear();
    }
    g_dayFirstDates = 0;

    g_ephemeralClearFlag = false;
    g_editingKnot = false;
    g_forceEdit = false;
    g_registeredRanges.clear();
    g_ownedDocuments = nullptr;

    g_currentEntry = TextUndoEntry{};
    g_previousEntry = TextUndoEntry{};
    g_pendingDocument = nullptr;
    g_pendingPane = nullptr;
    g_pendingDescriptor = 0;
    g_caseGroupRange = DocRange{};
    g_caseGroupUndoID = 0;
    g_deferCount = 0;
    g_deferredRange = DocRange{};
    g_suppressSelectScroll = 0;
    g_suppressVarPageNum = 0;
    g_typingHistory = TypingHistory{};
    g_copyPasteboard = nullptr;
    g_clipboardCounter = 0;
    g_addPasteboardTypes = false;
    g_smartPasteCount = 0;
    g_brush = BrushState{};
    g_wordImport = WordImportState{};
    g_savedBrush = BrushState{};
}
