#include "Model/NBTextNote.h"

#include "BWArray.h"
#include "Core/calculator.h"
#include "Model/NBEngineHost.h"
#include "Model/NBFileRef.h"
#include "Model/NBLumaretDocument.h"
#include "Model/NBModelSettings.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBTextUndo.h"
#include "Model/NBTagManager.h"
#include "bwHtmlEscaping.h"
#include "bwKolorString.h"
#include "bwLog.h"
#include "document/textFetch.h"
#include "edit/insertText.h"
#include "edit/undoRecord.h"
#include "knots/knot.h"
#include "knots/pictureRecords.h"
#include "lumx/lumxReader.h"
#include "lumx/lumxWriter.h"
#include "panes/display.h"
#include "panes/select.h"
#include "properties/propertyFetch.h"
#include "rtf/rtfReader.h"
#include "styles/style.h"
#include "tables/tableEdit.h"
#include "text/calculation.h"
#include "text/visibleText.h"

#include <QFile>

#include <cmath>

namespace {

// The engine's change codes after which the text may hold new pictures:
// paste, drop, picture insertion and insert.
bool MayBringPictures(int32_t changeCode)
{
    return changeCode == 3 || changeCode == 16 || changeCode == 22 || changeCode == 30;
}

// The grey line of new text zidir.
constexpr Kolor kDefaultBorderKolor{0x64b8b8b8u};

// Where the document's own text lies: after its leading knots, without its
// last paragraph mark. Empty when first is not below limit.
struct OwnText {
    int32_t first;
    int32_t limit;
};

OwnText OwnTextOf(LumaretDoc *doc)
{
    const int32_t first = KnotLimitCp(doc, 0);
    int32_t limit = doc->userLength;
    if (limit > first && EndsParagraph(CharacterAtCp(doc, limit - 1)))
        --limit;
    return {first, limit};
}


} // namespace

NBTextNote::NBTextNote(const QString &guid, int32_t noteType) : NBNote(guid, noteType) {}

NBTextNote::~NBTextNote()
{
    if (m_document)
        m_document->setNote(nullptr);
}

void NBTextNote::setDefaults()
{
    NBNote::setDefaults();
    m_hideBookmarks = false;
    m_suppressSpelling = false;
    m_defaultTabWidth = 0;
    m_document.reset();
}

void NBTextNote::setDefaultBorder()
{
    BorderSpec border = borderSpec();
    border.borderType = kBorderSpecSingle;
    border.lineWidth = 1;
    border.thickness = 0;
    border.offset = 4;
    border.lineKolor = kDefaultBorderKolor;
    border.innerKolor = Kolor();
    border.backKolor = kNoKolor;
    setBorderSpec(border);
}

void NBTextNote::copyTextNoteInto(NBTextNote &copy) const
{
    copyNoteInto(copy);
    copy.m_floatingNote = m_floatingNote;
    copy.m_floaterDeletePending = m_floaterDeletePending;
    copy.m_needImageScan = m_needImageScan;
    copy.m_suppressSpelling = m_suppressSpelling;
    copy.m_hideBookmarks = m_hideBookmarks;
    copy.m_defaultTabWidth = m_defaultTabWidth;
    copy.m_allowEmpty = m_allowEmpty;
    copy.m_rtf = m_rtf;
    copy.m_textSource = m_textSource;
    copy.m_embeddedTagGuids = m_embeddedTagGuids;
    // A text that is only stored is read by the copy itself when it needs it.
    if (!m_lumx.isEmpty() || m_delayedSourceUpdate)
        copy.m_lumx = const_cast<NBTextNote *>(this)->copyLumx().value_or(QString());
}

std::shared_ptr<NBElement> NBTextNote::copy() const
{
    auto note = std::make_shared<NBTextNote>(guid(), noteType());
    copyTextNoteInto(*note);
    return note;
}

void NBTextNote::setDirty(bool dirty)
{
    if (!m_floatingNote) {
        NBNote::setDirty(dirty);
        return;
    }
    // Typing in a floating window marks the note although its page is not shown.
    const auto page = std::dynamic_pointer_cast<NBPage>(parent());
    const bool noteReady = isReady();
    const bool pageReady = page && page->isReady();
    setReady(true);
    if (page)
        page->setReady(true);
    NBNote::setDirty(dirty);
    setReady(noteReady);
    if (page)
        page->setReady(pageReady);
}

void NBTextNote::setLocked(bool locked)
{
    NBNote::setLocked(locked);
    if (m_document)
        m_document->setLocked(documentLocked());
}

bool NBTextNote::documentLocked() const
{
    // An RTF text that could not be read shows empty: typing would replace it.
    return locked() || (!m_rtf.isEmpty() && m_textSource == NBTextSource::kUnreadable);
}

void NBTextNote::addCustomTagGuids(QSet<QString> &guids) const
{
    NBNote::addCustomTagGuids(guids);
    for (const QString &tag : m_embeddedTagGuids)
        guids.insert(tag);
}

bool NBTextNote::unarchiveFromUndo(BWXmlDecoder &decoder, NBNotebookRegistry *notebook)
{
    // The document is made again from the restored text.
    if (m_document)
        m_document->setNote(nullptr);
    m_document.reset();
    m_lumx.clear();
    m_rtf.clear();
    m_textSource = NBTextSource::kNotRead;
    m_delayedSourceUpdate = false;
    return NBNote::unarchiveFromUndo(decoder, notebook);
}

NBNotebook *NBTextNote::owningNotebook()
{
    return dynamic_cast<NBNotebook *>(notebook());
}

int32_t NBTextNote::effectiveTabWidth() const
{
    return m_defaultTabWidth != 0 ? m_defaultTabWidth : ModelSettings().defaultTabWidth();
}

void NBTextNote::setDocument(std::unique_ptr<NBLumaretDocument> document)
{
    ensureChangesAreSaved();
    if (m_document)
        m_document->setNote(nullptr);
    m_document = std::move(document);
}

// A working document of the note, set up for text to be imported into it.
std::unique_ptr<NBLumaretDocument> NBTextNote::newWorkingDocument()
{
    std::unique_ptr<NBLumaretDocument> document = NBLumaretDocument::create();
    if (!document)
        return nullptr;
    LumaretDoc *doc = document->lumaretDoc();
    doc->docType = kDocMove;
    doc->docProps.defaultTabWidth = effectiveTabWidth();
    document->setNote(this);
    SetupLumaretDocument(doc);
    return document;
}

std::unique_ptr<NBLumaretDocument> NBTextNote::lumaretDocumentFromNote(NBTextNote &note)
{
    std::unique_ptr<NBLumaretDocument> document = note.newWorkingDocument();
    if (!document)
        return nullptr;
    LumaretDoc *doc = document->lumaretDoc();

    if (note.m_rtf.isEmpty() && note.m_lumx.isEmpty() && note.fileRef())
        note.loadSourceFromFileRef();
    QString form = QStringLiteral("none");
    QString error;
    bool imported = false;
    if (!note.m_rtf.isEmpty()) {
        form = QStringLiteral("RTF");
        const NBImageSourceScope pictures(note.owningNotebook());
        const auto width = int32_t(std::lround(note.frame().width() * 12700.0));
        imported = ImportRtf(doc, note.m_rtf, width, false, QString(), &error);
    } else if (!note.m_lumx.isEmpty()) {
        form = QStringLiteral("LUMX");
        const NBImageSourceScope pictures(note.owningNotebook());
        imported = ImportLumx(doc, note.m_lumx, LumxOrigin::kStored, &error);
    } else if (std::optional<QString> fallback = note.fallbackLumx()) {
        form = QStringLiteral("LUMX");
        const NBImageSourceScope pictures(note.owningNotebook());
        imported = ImportLumx(doc, *fallback, LumxOrigin::kStored, &error);
        if (imported)
            note.m_lumx = *fallback;
    }
    if (!imported) {
        LogString(QStringLiteral("Text import (%1) failed for %2: %3").arg(form, note.guid(), error));
        // A text that is there but cannot be read stays stored as it is.
        if (form != QLatin1String("none")) {
            note.m_textSource = NBTextSource::kUnreadable;
            // What could not be read is no text to copy or save: the stored one stays.
            if (form == QLatin1String("LUMX"))
                note.m_lumx.clear();
        }
        return nullptr;
    }
    note.m_tablesCorrected = EnsureAutoSizedTables(doc);
    return document;
}

NBLumaretDocument *NBTextNote::instantiateDocument()
{
    if (m_document)
        return m_document.get();
    std::unique_ptr<NBLumaretDocument> document = lumaretDocumentFromNote(*this);
    if (!document && m_textSource == NBTextSource::kUnreadable) {
        // The note opens empty; its stored text is written over only once
        // the user changes it.
        document = newWorkingDocument();
    }
    if (!document)
        return nullptr;
    m_document = std::move(document);
    LumaretDoc *doc = m_document->lumaretDoc();
    m_document->setLocked(documentLocked());
    doc->docType = kDocNote;
    FreePane(doc, 0);
    RebuildStyleList(doc);
    if (NBNotebook *notebook = owningNotebook()) {
        m_document->setLocalDictionary(notebook->localDictionary());
        if (!isTitleText())
            scanForNewImages(doc, *notebook);
    }
    if (!isTitleText())
        doc->docProps.hideBookmarks = m_hideBookmarks;
    showInNotebookWindow();
    return m_document.get();
}

void NBTextNote::showInNotebookWindow()
{
    // The engine records undo for (and draws) a document only while it has a window.
    NBNotebook *notebook = owningNotebook();
    m_document->lumaretDoc()->window = notebook ? notebook->windowController() : nullptr;
}

bool NBTextNote::ensureDataLoaded()
{
    NBLumaretDocument *document = instantiateDocument();
    if (!document)
        return false;
    // Only a text known to be empty goes: one that could not be read stays.
    LumaretDoc *doc = document->lumaretDoc();
    const int32_t first = KnotLimitCp(doc, 0);
    const bool empty = first >= doc->userLength
                       || (first + 1 == doc->userLength && EndsParagraph(CharacterAtCp(doc, first)));
    if (!isTitleText() && !m_allowEmpty && empty && m_textSource != NBTextSource::kUnreadable) {
        setPurge(true);
        return false;
    }
    return true;
}

void NBTextNote::scanForNewImages(LumaretDoc *document, NBNotebook &notebook)
{
    BWArray *pictures = document->pictureInfos;
    for (uint64_t i = 0; pictures && i < pictures->count(); ++i)
        FileRefForPictureEntry(notebook, *static_cast<PictureEntry *>(pictures->entryAtIndex(i)));
    m_needImageScan = false;
}

QString NBTextNote::plainTextString()
{
    NBLumaretDocument *document = instantiateDocument();
    if (!document)
        return QString();
    LumaretDoc *doc = document->lumaretDoc();
    const OwnText text = OwnTextOf(doc);
    if (text.first >= text.limit)
        return QString();
    return ExtractPlainText({doc, text.first, text.limit}, false);
}

bool NBTextNote::documentHoldsText() const
{
    if (!m_document)
        return false;
    const OwnText text = OwnTextOf(m_document->lumaretDoc());
    return text.first < text.limit;
}

QString NBTextNote::lumx()
{
    ensureChangesAreSaved();
    // The RTF of an older notebook becomes Lumx the first time its text is asked for.
    if (m_lumx.isEmpty() && !m_rtf.isEmpty() && instantiateDocument() && m_textSource != NBTextSource::kUnreadable)
        convertChangedText();
    return m_lumx;
}

void NBTextNote::setLumx(const QString &lumx)
{
    m_lumx = lumx;
    m_lumxUnstored = !lumx.isEmpty();
}

std::optional<QString> NBTextNote::copyLumx()
{
    if (m_lumx.isEmpty() && m_rtf.isEmpty()) {
        if (std::optional<QString> fallback = !fileRef() ? fallbackLumx() : std::nullopt)
            m_lumx = *fallback;
        else if (fileRef() && m_textSource == NBTextSource::kNotRead)
            loadSourceFromFileRef();
    }
    std::optional<QString> copy;
    {
        const FlagScope undoBreak(m_suppressUndoBreak, true);
        const FlagScope laggingSave(m_suppressLaggingSave, true);
        const QString text = lumx();
        if (!text.isEmpty())
            copy = text;
    }
    if (!copy) {
        LogString(QStringLiteral("LUMX copy failed for %1").arg(guid()));
        // Only a note known to have no text goes; one whose text is stored
        // but can't be read now is kept with its data.
        if (m_rtf.isEmpty() && m_textSource != NBTextSource::kUnreadable)
            setPurge(true);
    }
    return copy;
}

void NBTextNote::ensureChangesAreSaved()
{
    const bool converted = m_delayedSourceUpdate && m_document && convertChangedText();
    if (m_lumxUnstored && !m_suppressLaggingSave) {
        m_lumxUnstored = false;
        saveTextNoteData();
        if (NBNotebook *notebook = owningNotebook(); notebook && notebook->fileController())
            notebook->fileController()->saveElement(*this);
    }
    // The next edit starts a new undo step; archiving the note for a step
    // being recorded saves its text too, and keeps the run.
    if (converted && !m_suppressUndoBreak && !IsSettingTextUndo()) {
        if (NBNotebook *notebook = owningNotebook(); notebook && !notebook->undoInProgress()) {
            notebook->setPendingUndoID(NIL_UNDO_ID);
            BreakTextUndoRun();
        }
    }
}

bool NBTextNote::convertChangedText()
{
    m_delayedSourceUpdate = false;
    QString error;
    std::optional<QString> text;
    QStringList tags;
    {
        const NBEmbeddedTagScope embedded;
        text = LumxFromDoc(m_document->lumaretDoc(), &error);
        tags = QStringList(embedded.tagGuids().cbegin(), embedded.tagGuids().cend());
    }
    if (!text) {
        LogString(QStringLiteral("LUMX extraction failed for %1: %2").arg(guid(), error));
        return false;
    }
    tags.sort();
    m_lumx = *text;
    m_rtf.clear();
    m_embeddedTagGuids = tags;
    m_textSource = NBTextSource::kRead;
    m_lumxUnstored = true;
    ensureFileRef();
    return true;
}

void NBTextNote::setReadyForPageView(bool printView)
{
    setReady(true);
    if (!m_tablesCorrected || printView || !m_document)
        return;
    m_tablesCorrected = false;
    updateText(0, nullptr);
    ensureChangesAreSaved();
}

void NBTextNote::updateText(int32_t changeCode, Pane *typedIn)
{
    if (!isReady() && !m_floatingNote)
        return;
    BW_ASSERT(m_document, "No document", return);
    LumaretDoc *doc = m_document->lumaretDoc();
    m_calculated = false;
    if (!isTitleText() && changeCode == kUndoNameTyping && typedIn && ModelSettings().autoCalculate())
        m_calculated = calculateAtCaret(typedIn);
    if (MayBringPictures(changeCode) && !isTitleText()) {
        if (NBNotebook *notebook = owningNotebook())
            scanForNewImages(doc, *notebook);
    }
    if (!isTitleText())
        m_hideBookmarks = doc->docProps.hideBookmarks != 0;
    m_delayedSourceUpdate = true;
    m_dirtyElement = true;
    setDirty(true);
}

// Return typed after a paragraph that ends with "=": the result of the
// arithmetic before it goes into the new empty paragraph, selected.
bool NBTextNote::calculateAtCaret(Pane *pane)
{
    LumaretDoc *doc = m_document->lumaretDoc();
    const SelectState &selection = pane->selectState;
    const int32_t caret = selection.firstCp;
    if (selection.limitCp != caret || caret < KnotLimitCp(doc, 0) + 3 || caret > doc->userLength)
        return false;
    if (!EndsParagraph(CharacterAtCp(doc, caret)) || !EndsParagraph(CharacterAtCp(doc, caret - 1))
        || CharacterAtCp(doc, caret - 2) != u'=')
        return false;
    DocRange expression{};
    if (!ExpressionAtParagraph(doc, pane, caret - 2, &expression))
        return false;
    const NBModelSettings &settings = ModelSettings();
    const QString result =
        CalculateExpression(ExtractPlainText(expression, false), settings.RPNCalculator(), settings.useDegrees(),
                            settings.allowScientific(), settings.significantDigits());
    if (result.isEmpty())
        return false;
    PropertyRecord equals{};
    FetchCharProps(doc, caret - 2, nullptr, &equals);
    DocRange at{doc, caret, caret};
    if (!InsertNewText(&at, pane, reinterpret_cast<const char16_t *>(result.utf16()),
                       int32_t(result.size()), equals.props.charProps, kUndoNameInsert, false))
        return false;
    SelectCpsCore(doc, pane, caret, caret + int32_t(result.size()), false, false);
    return true;
}

namespace {

// The template of a new text, read once: its placeholders are the text's two
// lengths, the font's name, its size in quarter points, the colour and the text.
const std::optional<QString> &NewNoteTemplate()
{
    static const std::optional<QString> lumx = []() -> std::optional<QString> {
        QFile file(QStringLiteral(":/quilo/NewNote.HFscrivo2"));
        if (!file.open(QIODevice::ReadOnly)) {
            LogString(QStringLiteral("Can't load template LUMX: %1").arg(file.errorString()));
            return std::nullopt;
        }
        return QString::fromUtf8(file.readAll());
    }();
    return lumx;
}

} // namespace

std::optional<QString> NBTextNote::lumxFromString(const QString &string, const QFont *font)
{
    if (string.isNull())
        return std::nullopt;
    const std::optional<QString> &lumx = NewNoteTemplate();
    if (!lumx)
        return std::nullopt;
    const NBModelSettings &settings = ModelSettings();
    const QString fontName = font ? font->family() : settings.defaultFontName();
    const double points = font ? font->pointSizeF() : settings.defaultFontSize();
    const Kolor colour = settings.defaultColor();
    // One pass over the template, so that a "%1" in the string stays as typed.
    // Control characters become spaces: XML cannot hold them, and the engine
    // keeps U+0000 and U+0001 for its own structure. Each unit stays one unit,
    // so the lengths above stay true.
    return lumx->arg(QString::number(string.size() + 15), QString::number(string.size() + 16), fontName.toHtmlEscaped(),
                     QString::number(int(std::trunc(points)) * 4),
                     NewKolorString(colour.alphaPercent == 0 ? kNoKolor : colour),
                     createEscapedStringForHtml(string));
}

bool NBTextNote::seriousConflictWith(NBNote &other, uint64_t lastSync)
{
    auto *theirs = dynamic_cast<NBTextNote *>(&other);
    if (theirs && lumx() != theirs->lumx())
        return true;
    return NBNote::seriousConflictWith(other, lastSync);
}
