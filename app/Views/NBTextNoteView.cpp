/*
 * Shows a note's text in an NBLumaretView and keeps the note's frame, the engine pane and the
 * laid-out height in step. create() runs setUp(), which makes the pane; the first show inside a
 * page view runs install(), which lays the text out and sets the height. Later edits arrive
 * through textChanged() and documentHeightChanged(), and new frames pass through setNoteFrame(),
 * which calls resizeNote() in turn. m_resizingNote and m_expanding stop these paths from
 * re-entering each other. The destructor gives the pane back and, with the last pane of a note
 * that does not float, the document too.
 */
#include "Views/NBTextNoteView.h"

#include "BWArrayCP.h"
#include "Controllers/NBPrefController.h"
#include "FormatPanelControllers/NBPropertyCache.h"
#include "Model/NBLumaretDocument.h"
#include "Model/NBNotebook.h"
#include "Model/NBNotebookNotices.h"
#include "Model/NBPage.h"
#include "Model/NBPageLayout.h"
#include "Model/NBTag.h"
#include "Model/NBTagManager.h"
#include "Model/NBTextNote.h"
#include "LBPaneEditor.h"
#include "NotificationCenter.h"
#include "Views/NBNoteTextView.h"
#include "Views/NBPageView.h"
#include "Views/NBPageViewOwner.h"
#include "bwLog.h"
#include "bwKolor.h"
#include "document/LumaretDoc.h"
#include "document/document.h"
#include "formatValues.h"
#include "links/bookmark.h"
#include "find/find.h"
#include "find/findResults.h"
#include "host/engineState.h"
#include "host/lumaretConfig.h"
#include "knots/knot.h"
#include "knots/knotRecords.h"
#include "layout/draftLayout.h"
#include "layout/fonts.h"
#include "layout/formatLine.h"
#include "panes/paneRecords.h"
#include "panes/select.h"
#include "panes/selectionShow.h"
#include "properties/propertyFetch.h"

#include <QFontMetricsF>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// The note's height never falls below this, in points.
constexpr double kMinimumHeight = 10;
// A new note's first height, before its text is laid out.
constexpr double kNewNoteHeight = 16;
// Room kept between a new note and the visible right edge, and the
// narrowest width its text is measured at.
constexpr double kNewNoteRoom = 48;
constexpr double kNarrowestMeasure = 100;
// The two text margins around a new note's measured text.
constexpr double kNewNoteMargins = 24;
// A note pushed back from the right edge keeps this much room on both sides.
constexpr double kEdgeRoom = 8;
// A widening note stops this far before the visible right edge.
constexpr double kExpandRoom = 9;
// A floating note's width from its visible area: 90 percent of it less 45.
constexpr double kFloatingInset = 45;
constexpr double kFloatingShare = 0.9;

double TextMargin()
{
    return double(g_lumaretConfig.textMarginWidth);
}

} // namespace

// The main text runs from KnotLimitCp(document, 0) to userLength. With that limit at 4, a
// userLength of 5 counts as empty and 6 does not.
bool MainTextIsEmpty(LumaretDoc *document)
{
    return document->userLength - KnotLimitCp(document, 0) <= 1;
}

NBTextNoteView::NBTextNoteView(const std::shared_ptr<NBNote> &note) : NBNoteView(note) {}

NBTextNoteView::~NBTextNoteView()
{
    // The observers' lambdas capture this, so they go before anything is torn down.
    platform::Center().removeObserver(this);
    releaseLumaretDocument();
}

// The note type is tested after instantiateDocument(), so a text note of another type gets its
// document made and still returns null.
NBTextNoteView *NBTextNoteView::create(const std::shared_ptr<NBNote> &note, QPointF position)
{
    auto *text = dynamic_cast<NBTextNote *>(note.get());
    NBLumaretDocument *document = text ? text->instantiateDocument() : nullptr;
    if (!document || note->noteType() != kNoteTypeText)
        return nullptr;
    auto *view = new NBTextNoteView(note);
    if (!view->setUp(*document, position)) {
        delete view;
        return nullptr;
    }
    return view;
}

// Chooses the frame, makes the pane, then stores the frame in the note. On a false return the
// note's frame is unchanged, but the panes without a floater are already freed.
bool NBTextNoteView::setUp(NBLumaretDocument &document, QPointF position)
{
    NBTextNote *note = textNote();
    LumaretDoc *engine = document.lumaretDoc();
    QRectF frame = note->frame();
    // A width of 0 is the one mark of a new note; a note with any other width keeps its stored
    // size here.
    const bool newNote = frame.width() == 0;
    double px = position == QPointF(0, 0) ? frame.x() : position.x();
    const double py = position == QPointF(0, 0) ? frame.y() : position.y();
    if (newNote) {
        const QSizeF preferred = note->noteType() == kNoteTypeText
                                     ? NBPrefController::sharedInstance().defaultSizeForNoteType(kNoteTypeText)
                                     : QSizeF();
        if (preferred.width() != 0) {
            frame.setSize(preferred);
        } else {
            const NBPageView *page = NBPageView::pageViewForElement(note);
            const QRectF visible = page ? page->visibleArea() : QRectF();
            const double right = visible.x() + visible.width();
            double width = 0;
            if (note->floatingNote()) {
                // The inset comes off before the share is taken: 845 points visible give
                // floor((845 - 45) * 0.9) = 720.
                width = std::floor((visible.width() - kFloatingInset) * kFloatingShare);
            } else {
                // With the right edge at 600, a note at x 100 is measured at 600 - 100 - 48 = 452
                // points; at x 500 only 52 would be left, so 100 is used.
                const float measure = float(std::max(right - px - kNewNoteRoom, kNarrowestMeasure));
                width = double(NaturalFillWidth(engine, document.activeEditor().pane(), measure)) + kNewNoteMargins;
            }
            // With the right edge at 600, a note 200 wide at x 450 would end at 650 and moves to
            // 600 - 200 - 8 = 392. One 700 wide would land at -108 and is held at 8.
            if (px + width > right)
                px = double(std::max(float(right - width - kEdgeRoom), float(kEdgeRoom)));
            frame.setSize(QSizeF(width, kNewNoteHeight));
        }
        frame.moveTopLeft(QPointF(px, py));
    }

    m_textView = new NBLumaretView(this);
    m_textView->setDocument(&document);

    // The pane of a floating window survives; every other pane gives way
    // to this view's.
    void *window = engine->window;
    // Panes are freed and made with no window set. It is put back before the failure return, so
    // both outcomes restore it.
    engine->window = nullptr;
    // Walking down from the end keeps the indexes still to be visited valid if freeing a pane
    // closes the gap it leaves.
    for (uint32_t index = engine->paneCount; index-- > 0;) {
        if (!engine->panes[index].floater)
            FreePane(engine, index);
    }
    const bool paneMade = m_textView->adoptPane();
    if (paneMade) {
        Pane *pane = textPane();
        pane->fullHeight = 1;
        pane->paneReady = 1;
        m_textView->toggleMarks();
    }
    engine->window = window;
    if (!paneMade)
        return false;

    // Only the width of a preferred size counts: this replaces its height until install() has laid
    // the text out.
    if (newNote)
        frame.setHeight(kNewNoteHeight);
    // A new note, and a note shown with no position of its own, is placed by
    // the origin rules: a note made at the page's corner (from an opened or
    // dropped file) goes below the title instead of over it.
    if (newNote || position == QPointF(0, 0))
        setPosition(QPointF(std::floor(float(px)), std::floor(float(py))), frame);
    note->setFrame(frame);
    placeTextView();
    return true;
}

// The unchecked cast relies on the note being an NBTextNote, which create() proves with a
// dynamic_cast before it builds the view.
NBTextNote *NBTextNoteView::textNote() const
{
    return static_cast<NBTextNote *>(note());
}

NBLumaretDocument *NBTextNoteView::noteDocument() const
{
    return m_textView ? static_cast<NBLumaretDocument *>(m_textView->document()) : nullptr;
}

LumaretDoc *NBTextNoteView::engineDocument() const
{
    return m_textView ? m_textView->lumaretDoc() : nullptr;
}

Pane *NBTextNoteView::textPane() const
{
    return m_textView ? m_textView->pane() : nullptr;
}

LBPaneEditor *NBTextNoteView::textEditor() const
{
    return m_textView ? m_textView->editor() : nullptr;
}

QWidget *NBTextNoteView::innerView() const
{
    return m_textView;
}

// A text note's inner view reaches one text margin past the note on both sides, so with a margin
// of 12 a note 200 wide gets a text view 224 wide. Other note types keep the note's width.
QRectF NBTextNoteView::subviewFrame() const
{
    QRectF inner = note()->frame();
    if (note()->noteType() == kNoteTypeText)
        inner.adjust(-TextMargin(), 0, TextMargin(), 0);
    return inner.translated(-frame().topLeft());
}

void NBTextNoteView::placeTextView()
{
    if (!m_textView)
        return;
    // Both the view and its text view are placed on the page's pixel grid.
    const QRectF inPage = textViewFrame().translated(frame().topLeft());
    const QRect pixels = DeviceRectForPageRect(inPage, zoom());
    // The offset is the difference of two rectangles rounded in page coordinates. Rounding the
    // view-relative rectangle by itself could put the text a pixel off at fractional zooms.
    m_textView->setGeometry(pixels.translated(-DeviceRectForPageRect(frame(), zoom()).topLeft()));
}

void NBTextNoteView::resizeEvent(QResizeEvent *event)
{
    NBNoteView::resizeEvent(event);
    placeTextView();
}

// The frame is raised to minimumSize() first, so a width of 20 becomes 32. The text view must have
// its new place before resizeNote() looks at the height, because the height depends on the width.
void NBTextNoteView::setNoteFrame(const QRectF &frame)
{
    QRectF checked = frame;
    checked.setWidth(std::max(float(checked.width()), float(minimumSize().width())));
    checked.setHeight(std::max(float(checked.height()), float(minimumSize().height())));
    NBNoteView::setNoteFrame(checked);
    placeTextView();
    resizeNote();
    if (m_textView && m_textView->hasFocus())
        NotifyNotebookChange(dynamic_cast<NBNotebook *>(note()->notebook()), nullptr,
                             QStringLiteral("lmb.updateRuler"), true);
}

void NBTextNoteView::applyFrame(const QRectF &frame)
{
    if (NBPageView *page = pageView())
        page->setFrameForNote(frame, note());
    else
        setNoteFrame(frame);
}

void NBTextNoteView::showEvent(QShowEvent *event)
{
    NBNoteView::showEvent(event);
    NBPageView *page = pageView();
    // Showing the view again in the same page view installs nothing. The QPointer clears itself
    // when that page view is destroyed, so another page view brings a fresh install.
    if (page && page != m_installedIn) {
        m_installedIn = page;
        observePage(*page);
        install(*page);
    }
}

void NBTextNoteView::observePage(NBPageView &pageView)
{
    // Earlier registrations are dropped first, so a view moved to another page no longer answers
    // to the old one.
    platform::Center().removeObserver(this);
    platform::Center().addObserver(this, QStringLiteral("hfquilo.tagUpdate"), nullptr,
                                   [this](const platform::Notification &) { enforceTagColors(true); });
    if (const std::shared_ptr<NBPage> &page = pageView.page()) {
        platform::Center().addObserver(this, QStringLiteral("hfquilo.snapLineHeight"), page.get(),
                                       [this](const platform::Notification &) { enforceLineHeight(true); });
    }
}

void NBTextNoteView::install(NBPageView &pageView)
{
    LumaretDoc *engine = engineDocument();
    Pane *pane = textPane();
    BW_ASSERT(engine && pane, "Document not instantiated", return);
    // The line height must be in the document before DocumentTotalHeight() measures it below;
    // false leaves out a layout that would only be repeated.
    enforceLineHeight(false);
    NBTextNote *text = textNote();
    // Read now and written back after the frame is set, so that installing leaves the flag as it
    // was.
    const bool fromTemplate = text->fromTemplate();
    text->setReady(false);
    const double oldHeight = text->frame().height();
    QRectF frame = text->frame();
    placeTextView();
    // Laid out at the page's scale before the text view is first shown.
    pane->zoomValue = float(m_textView->pointScale());
    frame.setHeight(std::max(double(DocumentTotalHeight(engine, pane)), kMinimumHeight));
    // Recorded before setNoteFrame(), whose resizeNote() then finds this width already laid out
    // and, if the pane holds lines, does not measure again.
    m_layoutWidth = frame.width();
    setNoteFrame(frame);
    text->setReadyForPageView(false);
    text->setFromTemplate(fromTemplate);
    if (text->frame().height() > oldHeight)
        pageView.updatePageSize(text);
    // enforceTagColors() returns at once for a note that is not ready, so it has to follow
    // setReadyForPageView().
    enforceTagColors(false);
}

// Measures the text only when the pane has no lines or was laid out for another width: laid out at
// 300 and now 250 wide, it measures; still 300, it keeps the present height. A height that changes
// at the same width is caught by documentHeightChanged() instead.
void NBTextNoteView::resizeNote()
{
    LumaretDoc *engine = engineDocument();
    Pane *pane = textPane();
    if (m_resizingNote || !engine || !pane)
        return;
    QRectF frame = note()->frame();
    double height = frame.height();
    if (!(pane->displayLines && pane->displayLines->count() > 0 && m_layoutWidth == frame.width())) {
        height = DocumentTotalHeight(engine, pane);
        m_layoutWidth = frame.width();
    }
    height = std::max(height, kMinimumHeight);
    // A text taller than any frame leaves its frame as it is.
    if (KeptTextHeight(height) == frame.height())
        return;
    frame.setHeight(height);
    // applyFrame() can lead back through setNoteFrame() to this method; the flag makes that inner
    // call return at once.
    m_resizingNote = true;
    applyFrame(frame);
    m_resizingNote = false;
}

void NBTextNoteView::documentHeightChanged()
{
    if (m_resizingNote || !textPane())
        return;
    // A widening note first takes the room its line asks for; a new width
    // lays the text out again and sets the height.
    if (m_autoExpand && !m_expanding) {
        const double width = note()->frame().width();
        // The new frame set by autoExpandView() can lay the text out and report back here; the
        // flag keeps that report from starting a second widening.
        m_expanding = true;
        autoExpandView();
        m_expanding = false;
        if (note()->frame().width() != width)
            return;
    }
    Pane *pane = textPane();
    double height = kMinimumHeight;
    const DisplayLines lines = pane->displayLines;
    if (lines && lines->count() > 0) {
        DisplayLine last{};
        lines.getEntry(&last, lines->count() - 1);
        // The last line's frame gives the bottom of the text: 180 + 16 makes 196. A pane without
        // lines keeps the minimum of 10.
        height = std::max(last.frame[1] + last.frame[3], kMinimumHeight);
    }
    QRectF frame = note()->frame();
    if (KeptTextHeight(height) == frame.height())
        return;
    frame.setHeight(height);
    m_resizingNote = true;
    applyFrame(frame);
    // A new height also ends widening; from here on the text wraps at the width the note has.
    m_autoExpand = false;
    m_resizingNote = false;
}

void NBTextNoteView::textChanged(bool suppressExpand)
{
    if (!suppressExpand && m_autoExpand)
        autoExpandView();
}

// A visible area from 0 to 600 gives 591. Without a page view the area is empty and the limit is
// -9, so a note at x 0 or beyond stops widening instead of growing.
double NBTextNoteView::expandLimit() const
{
    const NBPageView *page = pageView();
    const QRectF visible = page ? page->visibleArea() : QRectF();
    return visible.x() + visible.width() - kExpandRoom;
}

void NBTextNoteView::endAutoExpandForInsert()
{
    if (!m_autoExpand || textNote()->noteType() != kNoteTypeText)
        return;
    // Cleared before the frame changes, so the layout that follows cannot start another widening.
    // With the limit at 591, a note at x 100 grows to 491, while one already 500 wide stays.
    m_autoExpand = false;
    QRectF frame = note()->frame();
    const double width = expandLimit() - frame.x();
    if (width > frame.width()) {
        frame.setWidth(width);
        setNoteFrame(frame);
    }
}

// Widens the note while the caret stands at the end of a single line that fits before
// expandLimit(). Any other state clears m_autoExpand, and later edits leave the width alone. Empty
// text returns without clearing it, so widening can still begin with the first character.
void NBTextNoteView::autoExpandView()
{
    LumaretDoc *engine = engineDocument();
    Pane *pane = textPane();
    if (!m_autoExpand || !engine || !pane)
        return;
    // This is the cp of the final paragraph mark, where the caret stands while text is typed at
    // the end.
    const int32_t last = engine->userLength - 1;
    const int32_t first = KnotLimitCp(engine, 0);
    if (first == last)
        return;
    if (pane->selectState.firstCp != last) {
        m_autoExpand = false;
        return;
    }
    const double limit = expandLimit();
    const double x = note()->frame().x();

    // More than one line at the widest the note may grow to ends widening.
    FormatLineState state;
    if (InitFormatLine(engine, pane, &state, kDraftMeasure)) {
        // The room is handed over at 12700 units a point, so 491 points become 6235700.
        FormatLine(first, int32_t((limit - x) * 12700), &state);
        const int32_t lineEnd = state.limitCp;
        _ReleaseLineRuns(&state);
        // A line that stops before the final mark has wrapped within the limit: with last at 40, a
        // lineEnd of 32 ends widening and 40 does not.
        if (lineEnd < last) {
            m_autoExpand = false;
            return;
        }
    }
    // Measured at 10000 points, far beyond the room on the page, so the limit has no part in the
    // natural width.
    const double natural = NaturalFillWidth(engine, pane, 10000);
    if (x + natural > limit) {
        m_autoExpand = false;
        return;
    }
    // Room for one more character of the widest in the font.
    double advance = 24;
    PropertyRecord record;
    // The font comes from the first character of the main text, whatever fonts follow it.
    DocRange range{engine, first, first};
    FetchCharProps(engine, first, &range, &record);
    const QFont font = FontForProperties(record.props.charProps);
    // 24 points is the least spare room: a widest character of 18 gives 20 and so 24, one of 30
    // gives 32.
    advance = std::max(QFontMetricsF(font).maxWidth() + 2, advance);
    const double width = std::rint(float(advance + natural));
    // The spare room can fail where the text alone fitted. With x 100 and the limit at 591, a
    // natural width of 475 ends at 575, but with 24 more it ends at 599, and widening stops.
    if (x + width > limit) {
        m_autoExpand = false;
        return;
    }
    // The note only grows here; deleting text leaves the width it has reached.
    if (width > note()->frame().width()) {
        QRectF frame = note()->frame();
        frame.setWidth(width);
        setNoteFrame(frame);
        platform::Center().postNotification(QStringLiteral("hfquilo.noteSize"), nullptr,
                                            {{QStringLiteral("notebook"),
                                              QVariant::fromValue(static_cast<void *>(note()->notebook()))}});
    }
}

// Writes the tag's colours into the document as overrides. m_tagColorsSet remembers that an
// earlier call set some, so losing the tag still gets one pass that puts kNoKolor back. force
// redraws even when no colours are involved.
void NBTextNoteView::enforceTagColors(bool force)
{
    LumaretDoc *engine = engineDocument();
    if (!note()->isReady() || !engine)
        return;
    Kolor text = kNoKolor;
    Kolor back = kNoKolor;
    const std::shared_ptr<NBTag> tag =
        note()->tagGuid().isEmpty() ? nullptr : NBTagManager::sharedInstance().tagForGuid(note()->tagGuid());
    // A built-in tag counts like no tag: both overrides stay kNoKolor.
    if (tag && tag->type() != kTagTypeBuiltIn) {
        text = tag->textKolor();
        back = tag->backKolor();
    }
    const bool needed = KolorIsValid(text) || KolorIsValid(back);
    if (!force && !needed && !m_tagColorsSet)
        return;
    m_tagColorsSet = needed;
    engine->docProps.textOverrideKolor = text;
    engine->docProps.backOverrideKolor = back;
    if (m_textView)
        m_textView->update();
}

// Returns 0, meaning no override, unless the parent is a page that both snaps to its grid and
// aligns text to it. A rule spacing of 20 points gives 20 * 12700 = 254000.
int32_t NBTextNoteView::forcedLineHeight() const
{
    const std::shared_ptr<NBElement> parent = note()->parent();
    const auto *page = dynamic_cast<const NBPage *>(parent.get());
    if (!page || !page->snapToGrid() || !page->alignTextToGrid())
        return 0;
    return int32_t(RuleLineSpacing(DrawnRuleLine(page->ruleLine())) * 12700);
}

void NBTextNoteView::enforceLineHeight(bool relayout)
{
    LumaretDoc *engine = engineDocument();
    Pane *pane = textPane();
    if (note()->noteType() == kNoteTypeTitle || !engine || !pane)
        return;
    const int32_t height = forcedLineHeight();
    // An unchanged height ends here, so neither the notification nor the layout is repeated.
    if (engine->docProps.lineHeightOverride == height)
        return;
    engine->docProps.lineHeightOverride = height;
    platform::Center().enqueueNotification(QStringLiteral("hfquilo.snapLineHeight!"), note()->parent().get());
    if (!relayout)
        return;
    QRectF frame = note()->frame();
    frame.setHeight(std::max(double(DocumentTotalHeight(engine, pane)), kMinimumHeight));
    m_layoutWidth = frame.width();
    setNoteFrame(frame);
    // The frame was set from DocumentTotalHeight(); this call settles it on the bottom of the last
    // display line.
    documentHeightChanged();
}

void NBTextNoteView::didResignFirstResponder()
{
    NBNotebook *notebook = dynamic_cast<NBNotebook *>(note()->notebook());
    NBPageView *page = pageView();
    // Posted ahead of the early return below, so the word count is refreshed even when there is
    // nothing to save.
    if (page && page->owner())
        platform::Center().postNotification(QStringLiteral("hfquilo.wordCount"), page->owner()->notebookWindow());
    NBTextNote *text = textNote();
    const bool title = text->noteType() == kNoteTypeTitle;
    // A note that is still widening goes on to be saved even if it is not marked dirty.
    if (!text->dirtyElement() && !m_autoExpand)
        return;
    // The text's own changes are saved first, before the elements that hold them are stored.
    text->ensureChangesAreSaved();
    NBNotebookStorage *storage = notebook ? notebook->storage() : nullptr;
    if (!storage)
        return;
    if (m_autoExpand || title)
        storage->saveElement(note()->shared_from_this());
    if (title && note()->parent())
        storage->saveElement(note()->parent());
}

void NBTextNoteView::releaseLumaretDocument()
{
    NBLumaretDocument *document = noteDocument();
    // A document that closed already (an undo makes the text anew) is not
    // this view's to release.
    if (!document || textNote()->document() != document)
        return;
    LumaretDoc *engine = document->lumaretDoc();
    // Looked up before shutDown(), while the text view is still tied to its pane.
    const uint32_t index = PaneIndexForView(engine, m_textView);
    const bool lastPane = engine->paneCount <= 1;
    m_textView->shutDown();
    // A view whose pane went to a newer view leaves the document to it.
    if (index >= engine->paneCount)
        return;
    FreePane(engine, index);
    if (!lastPane) {
        // The freed pane may have been the current one. Index 0 is valid because at least one
        // other pane remains.
        engine->currentPaneIndex = 0;
        return;
    }
    // The document's memory comes back until the note is shown again.
    if (!textNote()->floatingNote()) {
        // The document is told while the note still refers to it; after setDocument(nullptr) the
        // local pointer is not used again.
        document->documentWillClose();
        textNote()->setDocument(nullptr);
    }
}

// kCaretAtStart puts the caret at the start of the main text and kKeepSelection only takes the
// focus. Any other mode selects from cp 0, so what lies before the main text is included.
void NBTextNoteView::becomeFirstResponder(int32_t mode)
{
    LumaretDoc *engine = engineDocument();
    Pane *pane = textPane();
    if (!engine || !pane)
        return;
    if (mode == kCaretAtStart) {
        const int32_t start = KnotLimitCp(engine, 0);
        SelectCpsCore(engine, pane, start, start, false, false);
    } else if (mode != kKeepSelection) {
        SelectCpsCore(engine, pane, 0, engine->userLength, false, false);
    }
    m_textView->setFocus(Qt::OtherFocusReason);
}

void NBTextNoteView::ensureSelectionVisible()
{
    LumaretDoc *engine = engineDocument();
    NBLumaretDocument *document = noteDocument();
    // A non-null engine record implies a text view, which is why it is tested before m_textView is
    // used.
    if (engine && (m_textView->hasFocus() || document->changeLockCount() != 0)) {
        EnsureSelVisible(engine, textPane());
        return;
    }
    NBNoteView::ensureSelectionVisible();
}

void NBTextNoteView::enable(bool enabled)
{
    // Disabling blocks selection in the document; setEnabled() of the Qt widget is not called.
    if (NBLumaretDocument *document = noteDocument())
        document->setBlockSelection(!enabled);
    if (m_textView)
        m_textView->unsetCursor();
}

void NBTextNoteView::blinkInsertionPoint()
{
    NBLumaretDocument *document = noteDocument();
    if (Pane *pane = document ? textPane() : nullptr)
        document->blinkInsertionPoint(pane);
}

bool NBTextNoteView::blockBlink() const
{
    return m_textView && m_textView->blockBlink();
}

void NBTextNoteView::insertText(const QString &text)
{
    if (LBPaneEditor *editor = textEditor())
        editor->insert(text, false, false);
}

void NBTextNoteView::pasteLink(const QString &url, const QString &name)
{
    if (LBPaneEditor *editor = textEditor())
        editor->insertLink(url, name);
}

void NBTextNoteView::setSelectedRange(int32_t start, int32_t length)
{
    if (LBPaneEditor *editor = textEditor()) {
        editor->setSelection(start, length);
        ensureSelectionVisible();
    }
}

// The name is compared with each bookmark's guid. The result is a start and a length, so a knot
// from 120 to 135 gives 120 and 15. A match that cannot be fetched does not end the search.
std::optional<std::pair<int32_t, int32_t>> NBTextNoteView::rangeOfBookmark(const QString &name) const
{
    LumaretDoc *engine = engineDocument();
    const BWArrayCP *knots = engine ? engine->bookmarkKnots : nullptr;
    for (uint64_t index = 0; knots && index < knots->count(); ++index) {
        if (BookmarkGuid(engine, uint32_t(index)) != name)
            continue;
        KnotInfo knot{};
        if (FetchKnot(engine, knots->cpAtIndex(index), &knot, kKnotBookmark))
            return std::make_pair(knot.firstCp, knot.limitCp - knot.firstCp);
    }
    return std::nullopt;
}

bool NBTextNoteView::find(const QString &text, bool fromStart, bool ignoreCase)
{
    LumaretDoc *engine = engineDocument();
    Pane *pane = textPane();
    if (!engine || !pane)
        return false;
    // These two calls take no document, so the strings and options are set anew before each
    // search.
    SetFindStrings(text, QString());
    SetFindOptions((NBPrefController::sharedInstance().wholeWords() ? kFindWholeWords : 0) |
                   (ignoreCase ? kFindIgnoreCase : 0));
    if (!FindNext(engine, pane, fromStart, nullptr))
        return false;
    // Copied because selecting the note can change the pane's selection; the match is then
    // selected again from the copy.
    const SelectState found = pane->selectState;
    SelectSingleNote(note(), kSelectFocusNote);
    SelectCpsCore(engine, pane, found.firstCp, found.limitCp, true, false);
    // The view is the timer's context, so Qt drops the call if the view is deleted within the 100
    // ms. A match from 30 to 36 is passed on as start 30 and length 6.
    QTimer::singleShot(100, this, [this, found] {
        showFindResults(found.firstCp, found.limitCp - found.firstCp);
    });
    return true;
}

void NBTextNoteView::clearFindResults()
{
    if (LumaretDoc *engine = engineDocument())
        InvalidateFindResults(engine);
}

void NBTextNoteView::usePageView(NBPageView &pageView)
{
    if (NBLumaretDocument *document = noteDocument())
        pageView.lendOperationQueue(*document);
}

void NBTextNoteView::showFindResults(int32_t start, int32_t length)
{
    if (LBPaneEditor *editor = textEditor()) {
        editor->setSelection(start, length);
        ensureSelectionVisible();
        editor->showSelection(false);
    }
}

void NBTextNoteView::changeTextFont(const std::optional<QFont> &font)
{
    NBLumaretDocument *document = noteDocument();
    if (!document)
        return;
    document->setNormalFont(font.value_or(NBPrefController::sharedInstance().defaultFont()), true);
    textNote()->updateText(0, nullptr);
    // Lines laid out in the old font are thrown away so that the pane is laid out afresh.
    if (Pane *pane = textPane())
        document->trashDisplay(pane);
}

void NBTextNoteView::changeTextColor(const std::optional<BWColor> &color)
{
    NBLumaretDocument *document = noteDocument();
    LumaretDoc *engine = engineDocument();
    Pane *pane = textPane();
    if (!document || !pane)
        return;
    const Kolor kolor = KolorFromColorCore(color.value_or(NBPrefController::sharedInstance().defaultColor()));
    // applyCharacterFormat() is given the pane and no range, so the whole main text is selected
    // first.
    SelectCpsCore(engine, pane, KnotLimitCp(engine, 0), engine->userLength, false, false);
    const bool suppressed = document->suppressUndo();
    document->setSuppressUndo(true);
    document->applyCharacterFormat(pane, QStringLiteral("color"),
                                   KolorIsValid(kolor) ? ColourValue(kolor) : QVariant());
    // The earlier value is put back instead of false, so a caller that had already suppressed undo
    // keeps it suppressed.
    document->setSuppressUndo(suppressed);
    NBPropertyCache::sharedInstance().releaseProperties();
    textNote()->updateText(0, nullptr);
    // The selection from before the change is not restored; the caret goes to the first visible
    // cp, which clears the selection of the whole text.
    const int32_t start = FirstVisibleCp(engine, pane);
    SelectCpsCore(engine, pane, start, start, false, false);
}

void NBTextNoteView::setPrinting()
{
    if (Pane *pane = m_textView ? m_textView->pane() : nullptr)
        pane->printing = 1;
}
