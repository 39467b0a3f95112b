/*
 * Carries out the menu and toolbar commands aimed at a note's text. validateMenuItem takes a
 * snapshot of the selection and the locks and holds it against the command's row in one static
 * table; performAction finds the same row and runs it. Spelling commands branch off before the
 * table in both. Formatting helpers act on the pane's selection, then empty the shared property
 * cache before they post their notice, so that listeners read new values. The format brush, the
 * clipboard and the font and colour panels are shared by all text views, so a command in one view
 * can change what another offers.
 */
#include "Views/NBNoteTextView.h"

#include "BWPopoverBaseVC.h"
#include "BWSpeechManager.h"
#include "Controllers/NBPrefController.h"
#include "DialogControllers/NBSortDialog.h"
#include "FormatPanelControllers/NBColorPanelFlags.h"
#include "FormatPanelControllers/NBPropertyCache.h"
#include "LBClipboard.h"
#include "LBPaneEditor.h"
#include "Model/NBEngineHost.h"
#include "Model/NBHighlightMenu.h"
#include "Model/NBLumaretDocument.h"
#include "Model/NBNotebook.h"
#include "Model/NBNotebookNotices.h"
#include "Model/NBTagManager.h"
#include "Model/NBTextNote.h"
#include "Model/NBTextStyles.h"
#include "NotificationCenter.h"
#include "OtherSources/colorPanelClient.h"
#include "OtherSources/uiUtilities.h"
#include "SystemBeep.h"
#include "Views/NBFormatBrush.h"
#include "Views/NBMenuBar.h"
#include "Views/NBPageView.h"
#include "Views/NBPageViewOwner.h"
#include "Views/NBTextNoteView.h"
#include "bwQtColor.h"
#include "bwSharedPanels.h"
#include "bwUISupport.h"
#include "document/LumaretDoc.h"
#include "edit/undoRecord.h"
#include "layout/draftLayout.h"
#include "panes/paneRecords.h"
#include "panes/select.h"
#include "panes/selectionShow.h"
#include "host/engineState.h"
#include "host/pasteboard.h"
#include "knots/knot.h"
#include "properties/property.h"
#include "text/visibleText.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QFontDialog>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <iterator>
#include <vector>

// The commands of a note's text: one row per command says what the selection
// must hold (its mask M) and whether the text must be editable (not L), what
// else decides the item (its check mark, its title), and what it does. Rows
// run in the view's own context, so they use its private helpers.

namespace {

// The marker of each kind of list, by the item's tag: numbered, bullets,
// dashes, check boxes.
constexpr char16_t kListMarkers[] = {u'1', u'*', u'-', u'#'};

// A table border that is switched on: a box round every cell in light grey,
// half a point wide.
constexpr int kBorderBoxed = 14;
constexpr Kolor kBorderKolor(204, 204, 204, 100);
// A point is 12700 EMU, so 6350 makes the half point.
constexpr int kBorderWidthEmu = 6350;

// The kind of divider the menu inserts: a plain line.
constexpr int32_t kInsertedDivider = 9;

QIcon Swatch(Kolor kolor)
{
    // The image starts out transparent so that a highlight colour with less than full opacity is
    // blended over nothing, not over leftover pixels: a new QImage has undefined contents.
    QImage swatch(kMenuSwatchSize, kMenuSwatchSize, QImage::Format_ARGB32_Premultiplied);
    swatch.fill(Qt::transparent);
    QPainter painter(&swatch);
    painter.fillRect(swatch.rect(), QColorFromColor(ColorFromKolor(kolor)));
    painter.setPen(QColor(128, 128, 128));
    // A one-pixel outline drawn by drawRect reaches one pixel past the rectangle's width and
    // height, so the rectangle is one smaller each way; at full size the right and bottom edges
    // would fall outside the image.
    painter.drawRect(QRect(0, 0, kMenuSwatchSize - 1, kMenuSwatchSize - 1));
    painter.end();
    return QIcon(QPixmap::fromImage(swatch));
}

// Accepts a null item, so that a decision can run just for its answer. The item is made checkable
// first because setChecked has no effect on an action that is not.
void SetChecked(QAction *item, bool checked)
{
    if (!item)
        return;
    item->setCheckable(true);
    item->setChecked(checked);
}

} // namespace

// What the text and its selection allow at this moment.
struct NBLumaretView::TextState {
    // These defaults are what textState answers when there is no document, editor or note: an
    // empty mask and a locked text, which turn down every row that needs a mask bit or an unlocked
    // text.
    uint32_t mask = 0;
    bool locked = true;
    bool onPage = false;
    int32_t textLength = 0;
};

// One row of the command table. Bits named in both bits and equals must be set, bits named in bits
// alone must be clear. So changeParaIndent, with editable, line editor and column block in bits
// and only editable in equals, needs an editable selection that is neither in a line editor nor a
// column block. Both functions are plain pointers, so a row's lambda can capture nothing and gets
// the view as its argument.
struct NBLumaretView::TextCommand {
    const char *action;
    // (M & bits) == equals; with anyOf also M & anyOf.
    uint32_t bits = 0;
    uint32_t equals = 0;
    uint32_t anyOf = 0;
    bool unlocked = false;
    // Further conditions, check marks and titles; null when the mask decides alone.
    bool (*decide)(NBLumaretView &view, QAction *item, const TextState &state) = nullptr;
    // performAction calls this without testing it for null, so every row has to supply one.
    void (*perform)(NBLumaretView &view, QAction *item) = nullptr;
};

namespace {

// A missing item counts as tag 0. A command run without an item therefore takes the meaning of tag
// 0: align applies alignment 0 and insertDate passes true.
int64_t TagOf(const QAction *item)
{
    return item ? NBMenuBar::tag(*item) : 0;
}

} // namespace

// The table is built on the first call and shared by all views, so it holds nothing that belongs
// to one view. It is a member function so that its lambdas may call the private helpers.
const std::vector<NBLumaretView::TextCommand> &NBLumaretView::textCommands()
{
    using V = NBLumaretView;
    using S = TextState;
    // The columns are action, bits, equals, anyOf, unlocked, decide and perform. A row with zeros
    // in all three mask columns accepts any selection, leaving the lock flag and the decision to
    // rule.
    static const std::vector<TextCommand> commands = {
        // Formatting.
        {"setBold", 0, 0, 0, true, [](V &v, QAction *i, const S &) { return v.checkStyle(QStringLiteral("bold"), i); },
         [](V &v, QAction *) { v.toggleStyle(QStringLiteral("bold")); }},
        {"setItalic", 0, 0, 0, true,
         [](V &v, QAction *i, const S &) { return v.checkStyle(QStringLiteral("italic"), i); },
         [](V &v, QAction *) { v.toggleStyle(QStringLiteral("italic")); }},
        {"setUnderline", 0, 0, 0, true,
         [](V &v, QAction *i, const S &) { return v.checkStyle(QStringLiteral("under"), i); },
         [](V &v, QAction *) { v.toggleStyle(QStringLiteral("under")); }},
        {"setStrike", 0, 0, 0, true,
         [](V &v, QAction *i, const S &) { return v.checkStyle(QStringLiteral("strike"), i); },
         [](V &v, QAction *) { v.toggleStyle(QStringLiteral("strike")); }},
        {"applyDefaultFont", kMaskPicture, 0, 0, true, nullptr, [](V &v, QAction *) { v.applyDefaultFont(); }},
        {"changeFontSize", kMaskEditable, kMaskEditable, 0, true, nullptr,
         [](V &v, QAction *i) { v.changeFontSize(int32_t(TagOf(i))); }},
        // The toolbar's control, which gives its segment as the tag.
        {"setCharFormat", kMaskPicture, 0, 0, true, nullptr,
         [](V &v, QAction *i) { v.setCharFormat({}, qsizetype(TagOf(i))); }},
        {"showFonts", 0, 0, 0, false, nullptr, [](V &v, QAction *) { v.showFonts(); }},
        {"showColors", 0, 0, 0, false, nullptr, [](V &v, QAction *) { v.showColors(); }},
        {"changeHighlight", 0, 0, 0, false, [](V &v, QAction *i, const S &) { return v.decideHighlight(i); },
         [](V &v, QAction *i) { v.changeHighlight(TagOf(i)); }},
        {"subscript", kMaskEditable, kMaskEditable, 0, true, nullptr,
         [](V &v, QAction *i) {
             v.editor()->changeBaseline(TagOf(i), int32_t(NBPrefController::sharedInstance().defaultSubscript()));
             v.releaseAndPost(QStringLiteral("hfquilo.subscript"));
         }},
        {"align", kMaskEditable | kMaskLineEditor, kMaskEditable, 0, true,
         [](V &v, QAction *i, const S &) {
             // Reads through the property cache, so validating a whole menu of alignments need not
             // ask the document each time. Without a p_align value no item is marked; the answer
             // stays true, which leaves enabling to the mask and the lock.
             const std::optional<QVariantMap> paragraph =
                 NBPropertyCache::sharedInstance().paragraphProperties(v.document(), v.pane());
             SetChecked(i, paragraph && paragraph->contains(QStringLiteral("p_align")) &&
                               paragraph->value(QStringLiteral("p_align")).toLongLong() == TagOf(i));
             return true;
         },
         [](V &v, QAction *i) { v.align(int32_t(TagOf(i))); }},
        {"changeParaIndent", kMaskEditable | kMaskLineEditor | kMaskColumnBlock, kMaskEditable, 0, true, nullptr,
         [](V &v, QAction *i) { v.editor()->changeParaIndent(TagOf(i) > 0); }},
        {"setCase", 0, 0, kMaskRange | kMaskAtKnot, true, nullptr,
         [](V &v, QAction *i) { v.editor()->setCase(int32_t(TagOf(i))); }},
        {"loadBrush", 0, 0, 0, false, nullptr, [](V &v, QAction *i) { v.loadBrush(TagOf(i)); }},
        {"activateBrush", 0, 0, 0, true, [](V &, QAction *, const S &) { return g_capturedBrush != nullptr; },
         [](V &v, QAction *) { v.activateBrush(); }},
        // Lists.
        {"insertList", kMaskEditable, kMaskEditable, 0, true, nullptr,
         [](V &v, QAction *i) { v.insertList(TagOf(i)); }},
        {"deleteList", 0, 0, kMaskInList, true, nullptr,
         [](V &v, QAction *) {
             // Removing a list goes through the same editor call as making one, with null in place
             // of the list's properties.
             v.editor()->insertList(nullptr);
             NotifyNotebookChange(v.notebook(), v.document(), QStringLiteral("lmb.selectionPriorityChange"), false);
         }},
        {"changeListIndent", kMaskEditable | kMaskLineEditor | kMaskColumnBlock, kMaskEditable, 0, true, nullptr,
         [](V &v, QAction *i) { v.editor()->changeListIndent(TagOf(i) > 0); }},
        {"moveInList", 0, 0, kMaskInList, true, nullptr,
         [](V &v, QAction *i) { v.editor()->moveInList(int32_t(TagOf(i))); }},
        {"selectList", 0, 0, kMaskInList, false, nullptr, [](V &v, QAction *) { v.editor()->selectList(); }},
        {"renumber", kMaskEditable | kMaskInList, kMaskEditable, 0, true, nullptr,
         [](V &v, QAction *) {
             v.endAutoExpandForInsert();
             v.editor()->renumber();
         }},
        // Tables.
        {"newTable", 0, 0, 0, false, [](V &, QAction *i, const S &s) { return DecideNewTable(i, s); },
         [](V &v, QAction *) {
             // One command serves both titles that DecideNewTable gives the item, so the row does
             // not tell them apart: the note view is asked the same thing inside a table and
             // outside one.
             v.endAutoExpandForInsert();
             if (NBTextNoteView *holder = v.noteView())
                 holder->newTable();
         }},
        {"newRow", 0, 0, kMaskTable, true, nullptr, [](V &v, QAction *) { v.editor()->addRow(); }},
        {"insertRowsAbove", 0, 0, kMaskTable, true, nullptr,
         [](V &v, QAction *) { v.editor()->insertInTable(true, false); }},
        {"insertRowsBelow", 0, 0, kMaskTable, true, nullptr,
         [](V &v, QAction *) { v.editor()->insertInTable(true, true); }},
        {"insertColumnsLeft", 0, 0, kMaskTable, true, nullptr,
         [](V &v, QAction *) { v.editor()->insertInTable(false, false); }},
        {"insertColumnsRight", 0, 0, kMaskTable, true, nullptr,
         [](V &v, QAction *) { v.editor()->insertInTable(false, true); }},
        {"deleteRows", 0, 0, kMaskTable, true, nullptr, [](V &v, QAction *) { v.editor()->deleteInTable(true); }},
        {"deleteColumns", 0, 0, kMaskTable, true, nullptr, [](V &v, QAction *) { v.editor()->deleteInTable(false); }},
        {"insertBeforeTable", 0, 0, kMaskTable, true, nullptr, [](V &v, QAction *) { v.insertBeforeTable(); }},
        {"checkboxColumn", 0, 0, kMaskTable, true, nullptr, [](V &v, QAction *) { v.editor()->checkboxTableColumns(); }},
        {"selectTable", 0, 0, kMaskTable, false, nullptr, [](V &v, QAction *) { v.editor()->selectTable(); }},
        {"selectTableRows", 0, 0, kMaskTable, false, nullptr, [](V &v, QAction *) { v.editor()->selectTableRows(); }},
        {"selectTableCols", 0, 0, kMaskTable, false, nullptr,
         [](V &v, QAction *) { v.editor()->selectTableColumns(); }},
        {"toggleTableBorder", 0, 0, kMaskTable, true,
         [](V &v, QAction *i, const S &) {
             SetChecked(i, v.tableHasBorder());
             return true;
         },
         [](V &v, QAction *) { v.toggleTableBorder(); }},
        // Insertions.
        {"insertBookmark", kMaskEditable | kMaskLineEditor | kMaskColumnBlock, kMaskEditable, 0, true, nullptr,
         [](V &v, QAction *) { v.editor()->createBookmark(QString()); }},
        {"insertCheckbox", kMaskEditable | kMaskLineEditor | kMaskColumnBlock, kMaskEditable, 0, true, nullptr,
         [](V &v, QAction *) { v.editor()->insertCheckbox(); }},
        // A title takes no divider.
        {"insertDivider", kMaskEditable | kMaskInList | kMaskLineEditor, kMaskEditable, 0, true, nullptr,
         [](V &v, QAction *) {
             v.endAutoExpandForInsert();
             v.editor()->insertDivider(kInsertedDivider, false);
         }},
        {"insertLink", kMaskEditable | kMaskLineEditor | kMaskColumnBlock, kMaskEditable, 0, true, nullptr,
         [](V &v, QAction *i) {
             v.endAutoExpandForInsert();
             if (NBTextNoteView *holder = v.noteView())
                 holder->insertLink(TagOf(i) == 1);
         }},
        {"insertTag", kMaskEditable | kMaskLineEditor | kMaskColumnBlock, kMaskEditable, 0, true, nullptr,
         [](V &v, QAction *i) { v.insertTag(TagOf(i), true); }},
        {"insertTagWithoutDelete", kMaskEditable | kMaskLineEditor | kMaskColumnBlock, kMaskEditable, 0, true, nullptr,
         [](V &v, QAction *i) { v.insertTag(TagOf(i), false); }},
        {"insertTOC", kMaskEditable | kMaskLineEditor | kMaskColumnBlock, kMaskEditable, 0, true, nullptr,
         [](V &v, QAction *) { v.insertTOC(); }},
        {"insertSpecialCharacter", 0, 0, 0, true, nullptr,
         [](V &v, QAction *i) { v.insertSpecialCharacter(i ? i->text() : QString()); }},
        {"insertDate", 0, 0, 0, true, nullptr,
         [](V &v, QAction *i) {
             // Only tag 0 passes true here; any other tag passes false.
             v.endAutoExpandForInsert();
             if (NBTextNoteView *holder = v.noteView())
                 holder->insertDate(TagOf(i) == 0);
         }},
        // Pictures.
        {"savePicture", 0, 0, kMaskPicture, false, nullptr, [](V &v, QAction *) { v.savePicture(); }},
        {"scalePicture", 0, 0, kMaskPicture, true,
         [](V &v, QAction *i, const S &s) { return v.checkPictureScale(i, (s.mask & kMaskPicture) && !s.locked); },
         [](V &v, QAction *i) { v.scalePicture(TagOf(i)); }},
        {"verticalAlign", 0, 0, kMaskPicture, true,
         [](V &v, QAction *i, const S &s) { return v.checkPictureAlignment(i, (s.mask & kMaskPicture) && !s.locked); },
         [](V &v, QAction *i) { v.setPictureFormat(QStringLiteral("x_align"), qlonglong(TagOf(i))); }},
        // Structure and finding.
        {"showStructure", 0, 0, 0, false, nullptr, [](V &v, QAction *) { v.showStructure(); }},
        {"jumpToSelection", 0, 0, 0, false, nullptr, [](V &v, QAction *) { v.editor()->showSelection(false); }},
        {"setFindString", kMaskInsertionPoint | kMaskPicture, 0, 0, false, nullptr,
         [](V &v, QAction *) { v.setFindString(); }},
        {"copyBookmarkLink", 0, 0, 0, false,
         [](V &v, QAction *, const S &) { return v.bookmarkAtSelection().has_value(); },
         [](V &v, QAction *) { v.copyBookmarkLink(); }},
        // Editing.
        {"cut", kMaskInsertionPoint, 0, 0, true, nullptr, [](V &v, QAction *) { v.editor()->cut(); }},
        {"copy", kMaskInsertionPoint, 0, 0, false, nullptr, [](V &v, QAction *) { v.editor()->copySelection(); }},
        {"delete", kMaskInsertionPoint, 0, 0, true, nullptr,
         [](V &v, QAction *) { v.editor()->deleteForward(false, false, false); }},
        {"paste", 0, 0, 0, true, [](V &, QAction *, const S &s) { return CanPaste(s.mask); },
         [](V &v, QAction *) {
             v.endAutoExpandForInsert();
             v.editor()->paste(nullptr, false);
         }},
        {"pasteAsPlainText", 0, 0, 0, true, [](V &, QAction *, const S &s) { return CanPaste(s.mask); },
         [](V &v, QAction *) {
             // Differs from paste in the last argument alone, which asks for the plain text. The
             // same CanPaste decides both items.
             v.endAutoExpandForInsert();
             v.editor()->paste(nullptr, true);
         }},
        {"selectAll", 0, 0, 0, false, nullptr, [](V &v, QAction *) { v.selectAll(); }},
        {"sortText", kMaskLineEditor, 0, 0, true, [](V &, QAction *, const S &s) { return s.textLength > 0; },
         [](V &v, QAction *) { NBSortDialog::runSheet(v.window(), *v.document()); }},
        {"startSpeaking", 0, 0, 0, false,
         [](V &, QAction *, const S &) { return BWSpeechManager::sharedInstance().isAvailable(); },
         [](V &v, QAction *) { v.startSpeaking(); }},
    };
    return commands;
}

// Says only whether the command belongs to this view, not whether it can run now; that is for
// validateMenuItem. Being static, it can be asked without a view. Spelling commands have no row
// and are tested apart.
bool NBLumaretView::answers(const QString &action)
{
    const std::vector<TextCommand> &commands = textCommands();
    return isSpellingAction(action)
           || std::any_of(commands.begin(), commands.end(),
                          [&action](const TextCommand &command) { return action == QLatin1String(command.action); });
}

// The pointer leads into the static table and stays valid while the program runs. Null means an
// unknown command or a spelling one; if two rows shared a name, the first would win.
const NBLumaretView::TextCommand *NBLumaretView::textCommand(const QString &action)
{
    for (const TextCommand &command : textCommands())
        if (action == QLatin1String(command.action))
            return &command;
    return nullptr;
}

// Gathers the state anew on each call, since the selection and the locks can change between two
// openings of a menu. If anything needed is absent, the restrictive defaults are returned.
NBLumaretView::TextState NBLumaretView::textState()
{
    TextState state;
    LumaretDoc *engine = lumaretDoc();
    NBTextNote *shown = note();
    if (!engine || !editor() || !shown)
        return state;
    state.mask = editor()->selectionMask();
    // A title's engine document is not marked a line editor: its note says it is one.
    if (shown->noteType() == kNoteTypeTitle && (state.mask & kMaskEditable))
        state.mask |= kMaskLineEditor;
    // A lock on the document, on the note or on anything that contains the note is enough to stop
    // the commands that need an unlocked text.
    state.locked = document()->isLocked() || shown->locked() || AnyContainerLock(shown);
    state.onPage = pageView() != nullptr;
    // Counts the characters of the main text without its final paragraph mark. With userLength 120
    // and the main text starting at 20, that is 120 - 1 - 20 = 99; an empty text, one mark long,
    // gives 0. The lower bound of 0 keeps a shorter document from giving a negative length.
    state.textLength = std::max(0, engine->userLength - 1 - KnotLimitCp(engine, 0));
    return state;
}

// Besides answering, this may change the item's title, check mark, shortcut or icon through the
// row's decision.
bool NBLumaretView::validateMenuItem(const QString &action, QAction *item)
{
    // Validating closes open popovers, and does so ahead of every return, so it happens for
    // unknown and disabled commands too.
    BWPopoverBaseVC::closePopovers();
    // Spelling items leave before the mayRespond and editor tests below, so validateSpellingItem
    // gets no guarantee about either.
    if (isSpellingAction(action))
        return validateSpellingItem(action, item);
    const TextCommand *command = textCommand(action);
    // The decisions below use the editor without testing it, so a view without one has to stop
    // here. mayRespond is false while the page's owner shows its file status, which disables the
    // whole table.
    if (!command || !mayRespond() || !editor())
        return false;
    const TextState state = textState();
    const uint32_t mask = state.mask;
    // For cut, bits holds the insertion point and equals is 0, so a caret gives a nonzero result
    // and disables it, while a range gives 0 and passes. anyOf asks for at least one of its bits:
    // setCase accepts a range or a knot.
    bool enabled = (mask & command->bits) == command->equals && (!command->anyOf || (mask & command->anyOf)) &&
                   !(command->unlocked && state.locked);
    // A decision may set a check mark or title whatever the answer, so it always runs.
    if (command->decide)
        enabled = command->decide(*this, item, state) && enabled;
    return enabled;
}

// Tests neither the mask nor the locks again: a caller is expected to have asked validateMenuItem
// first. Only the editor is checked, because the rows use it directly.
void NBLumaretView::performAction(const QString &action, QAction *item)
{
    if (isSpellingAction(action)) {
        performSpellingAction(action);
        return;
    }
    const TextCommand *command = textCommand(action);
    if (command && editor())
        command->perform(*this, item);
}

// The cache is emptied before the notice goes out. In the other order a panel that refreshes on
// the notice would read the old formatting from the cache and keep showing it.
void NBLumaretView::releaseAndPost(const QString &name)
{
    NBPropertyCache::sharedInstance().releaseProperties();
    NotifyNotebookChange(notebook(), document(), name, false);
}

// The rows that use this call it ahead of their edit. Where no note view holds the text, as in a
// floating window, it does nothing.
void NBLumaretView::endAutoExpandForInsert()
{
    if (NBTextNoteView *holder = noteView())
        holder->endAutoExpandForInsert();
}

// ---- Formatting ----

bool NBLumaretView::checkStyle(const QString &key, QAction *item)
{
    const std::optional<QVariantMap> properties = document()->characterProperties(pane(), false);
    // A key left out is mixed: it may be switched, and shows no mark.
    SetChecked(item, properties && properties->value(key).toInt() != 0);
    // Whether the style is on, off or mixed never disables the item; the row has no mask
    // conditions, so the lock alone can.
    return true;
}

void NBLumaretView::toggleStyle(const QString &key)
{
    if (!document() || !pane())
        return;
    const std::optional<QVariantMap> properties = document()->characterProperties(pane(), false);
    // A key left out for a mixed selection reads as 0, so on is false and the first toggle
    // switches the style on for the whole selection; the second switches it off.
    const bool on = properties && properties->value(key).toInt() != 0;
    // Underline is a kind of line; the others are switches.
    document()->applyCharacterFormat(pane(), key, key == QLatin1String("under") ? QVariant(on ? 0 : 1) : QVariant(!on));
    releaseAndPost(QStringLiteral("hfquilo.fontChange"));
}

void NBLumaretView::setCharFormat(const QList<QAction *> &segments, qsizetype segment)
{
    // The character switches in the order of the control's segments 1 to 6.
    static const char *const kSegmentKeys[] = {"bold", "italic", "under", "strike", "outline", "shadow"};
    // Segments count from 1 and the array from 0: segment 3 takes index 2, the underline. Segment
    // 0 and anything above 6 fall through to plain text.
    if (segment >= 1 && segment <= qsizetype(std::size(kSegmentKeys))) {
        toggleStyle(QLatin1String(kSegmentKeys[segment - 1]));
        return;
    }
    // plain does its own checks and tells the engine's host about the change. The command table
    // passes an empty list of segments, so there is then no button to uncheck.
    plain();
    if (!segments.isEmpty())
        segments.first()->setChecked(false);
}

void NBLumaretView::applyDefaultFont()
{
    const NBPrefController &preferences = NBPrefController::sharedInstance();
    document()->applyCharacterFormat(pane(), QStringLiteral("font"), preferences.defaultFont());
    // The colour goes with the font's step.
    document()->setSuppressUndo(true);
    // The colour travels as the packed number of a Kolor, not as a QColor, so it is converted
    // first.
    document()->applyCharacterFormat(pane(), QStringLiteral("color"),
                                     uint(KolorFromColorCore(preferences.defaultColor()).value()));
    // Undo has to be turned on again here, or later edits of the document would register no step
    // either.
    document()->setSuppressUndo(false);
    releaseAndPost(QStringLiteral("hfquilo.fontChange"));
}

void NBLumaretView::changeFontSize(int32_t step)
{
    const std::optional<QVariantMap> properties = document()->characterProperties(pane(), true);
    // Without a font in the properties there is no size to step from, and the text is left as it
    // is.
    if (!properties || !properties->contains(QStringLiteral("font")))
        return;
    const QFont font = properties->value(QStringLiteral("font")).value<QFont>();
    // The size is rounded to a whole number before stepping, so 11.5 points steps from 12. Only
    // the size is applied afterwards, which leaves the family and style of the selection alone.
    const int32_t size = StepOffsetFontSize(int32_t(std::lround(font.pointSizeF())), step);
    document()->applyCharacterFormat(pane(), QStringLiteral("size"), size);
    releaseAndPost(QStringLiteral("hfquilo.fontChange"));
}

void NBLumaretView::align(int32_t alignment)
{
    document()->applyParagraphFormat(pane(), QStringLiteral("p_align"), alignment);
    // As in releaseAndPost, the cache is emptied first; the notice here goes straight to the
    // notification center with the document as its sender.
    NBPropertyCache::sharedInstance().releaseProperties();
    platform::Center().postNotification(QStringLiteral("hfquilo.alignChange"), document());
}

// The changeHighlight row sets no lock flag, so the locks tested here are the ones that decide its
// item.
bool NBLumaretView::canSetHighlightColor() const
{
    NBTextNote *shown = note();
    return document() && shown && !document()->isLocked() && !AnyContainerLock(shown);
}

void NBLumaretView::setHighlightColor(Kolor kolor)
{
    if (!document() || !pane())
        return;
    // The top byte of the packed colour is its opacity, on a scale to 100. A value from 1 to 100,
    // say 40, is applied as it is; 0 or anything above 100 becomes an empty value, which takes the
    // highlight away.
    const uint32_t opacity = kolor.value() >> 24;
    const QVariant value = opacity >= 1 && opacity <= 100 ? QVariant(uint(kolor.value())) : QVariant();
    document()->applyCharacterFormat(pane(), QStringLiteral("c_back_color"), value);
    const auto [first, length] = editor()->selectionRange();
    // The selection collapses only after the format is applied, because the format acts on the
    // selection. A range from 10 with length 5 leaves the caret at 15, its end.
    editor()->setSelection(first + length, 0);
}

bool NBLumaretView::decideHighlight(QAction *item)
{
    // With no item to dress, only the yes or no is wanted.
    if (!item)
        return canSetHighlightColor();
    NBPrefController &preferences = NBPrefController::sharedInstance();
    std::vector<NBHighlightEntry> highlights;
    for (const NBHighlight &highlight : preferences.highlightDicts())
        highlights.push_back({highlight.kolor, highlight.name});
    const int64_t tag = TagOf(item);
    const NBHighlightItemState state =
        HighlightItemState(int32_t(tag), item->text(), document(), canSetHighlightColor(),
                           preferences.mostRecentHighlight(), highlights, preferences.commandNumFunction());
    SetChecked(item, state.checked);
    if (state.title)
        item->setText(*state.title);
    // An absent key equivalent leaves the item's shortcut alone, while an empty one clears it. A
    // key equivalent of 3 becomes Ctrl+3.
    if (state.keyEquivalent)
        item->setShortcut(state.keyEquivalent->isEmpty() ? QKeySequence()
                                                         : QKeySequence(QStringLiteral("Ctrl+") + *state.keyEquivalent));
    // The swatch is drawn again only when the item's colour changed.
    const QVariant drawn = item->property("swatch");
    // The colour last drawn is kept on the item as a property. A new item has none, so its first
    // validation draws the swatch; later ones skip the painting while the colour stays the same.
    if (item->icon().isNull() || !drawn.isValid() || drawn.toUInt() != state.colour.value()) {
        item->setIcon(Swatch(state.colour));
        item->setProperty("swatch", uint(state.colour.value()));
    }
    return state.enabled;
}

void NBLumaretView::changeHighlight(int64_t tag)
{
    NBPrefController &preferences = NBPrefController::sharedInstance();
    Kolor kolor = preferences.mostRecentHighlight();
    // Tag -1 removes the highlight and leaves the most recent one remembered. With five
    // highlights, tags 0 to 4 pick from the list and become the most recent; any other tag, such
    // as 7, applies the most recent again.
    if (tag == -1) {
        kolor = kNoKolor;
    } else if (tag >= 0 && tag < int64_t(preferences.highlightDicts().size())) {
        kolor = preferences.highlightDicts()[size_t(tag)].kolor;
        preferences.setMostRecentHighlight(kolor);
    }
    setHighlightColor(kolor);
}

void NBLumaretView::showFonts()
{
    QFontDialog *panel = SharedFontPanel();
    // The command is a toggle: a visible panel is hidden and nothing else happens.
    if (panel->isVisible()) {
        panel->hide();
        return;
    }
    // The panel is shared, so the view that opened it last must be its only listener.
    // Disconnecting has to come before the current font is set below, or the previous view would
    // take that font as a choice and apply it to its text.
    QObject::disconnect(panel, &QFontDialog::currentFontChanged, nullptr, nullptr);
    if (const std::optional<QVariantMap> properties =
            NBPropertyCache::sharedInstance().characterProperties(document(), pane());
        properties && properties->contains(QStringLiteral("font")))
        panel->setCurrentFont(properties->value(QStringLiteral("font")).value<QFont>());
    // Connected only after the panel has its starting font, so that setting it does not reformat
    // this text. With the view as context, the connection ends when the view is destroyed.
    connect(panel, &QFontDialog::currentFontChanged, this, [this](const QFont &chosen) { changeFont(chosen); });
    panel->show();
    panel->raise();
    panel->activateWindow();
}

void NBLumaretView::changeFont(const QFont &font)
{
    // The panel stays open while the user works on, so document, pane and lock are tested at each
    // choice and not just when the panel is shown.
    if (!document() || !pane() || document()->isLocked())
        return;
    document()->applyCharacterFormat(pane(), QStringLiteral("font"), font);
    releaseAndPost(QStringLiteral("hfquilo.fontChange"));
}

void NBLumaretView::showColors()
{
    // Existence is asked first, so that SharedColorPanel is not called merely to find out that no
    // panel is showing.
    if (SharedColorPanelExists() && SharedColorPanel()->isVisible()) {
        DismissColorPanel();
        return;
    }
    // Stays empty when the properties hold no colour, and the panel is then given no starting
    // colour.
    std::optional<BWColor> start;
    if (const std::optional<QVariantMap> properties =
            NBPropertyCache::sharedInstance().characterProperties(document(), pane());
        properties && properties->contains(QStringLiteral("color")))
        start = ColorFromKolor(Kolor(properties->value(QStringLiteral("color")).toUInt()));
    // Setting the panel's colour is no change of the text's.
    document()->setBlockChanges(true);
    // The panel can outlive this view, so the callback holds a guarded pointer and does nothing
    // once the view is gone.
    ShowColorPanelFor(this, 0, start, [view = QPointer<NBLumaretView>(this)](const QColor &color) {
        if (view)
            view->changeColor(color);
    });
    // Lifted as soon as the panel is set up: changeColor returns early while changes are blocked,
    // so the user's own picks would be lost if it stayed on.
    document()->setBlockChanges(false);
}

void NBLumaretView::changeColor(const QColor &color)
{
    if (!g_colorPanelReady || !document() || !pane() || document()->isLocked() || document()->blockChanges())
        return;
    // The text's window is in front, or the panel itself: picking a colour
    // there makes the panel the active window.
    const bool panelInFront = SharedColorPanelExists() && QApplication::activeWindow() == SharedColorPanel();
    // A shared panel can report a colour while another window is being used; this keeps that
    // colour out of a text in the background.
    if (!isActiveWindow() && !panelInFront)
        return;
    // A colour well of the window's workbench takes the panel's colours itself.
    if (NBPageView *page = pageView(); page && page->owner() && page->owner()->isColorWellActive())
        return;
    document()->applyCharacterFormat(pane(), QStringLiteral("color"),
                                     uint(KolorFromColorCore(ColorFromQColor(color)).value()));
    releaseAndPost(QStringLiteral("hfquilo.colorChange"));
}

void NBLumaretView::bumpFontSize(bool up)
{
    LumaretDoc *engine = lumaretDoc();
    if (!engine || !pane())
        return;
    // The main text begins where knot 0 ends, so the selection starts there and leaves out what
    // lies before it.
    const int32_t first = KnotLimitCp(engine, 0);
    SelectCpsCore(engine, pane(), first, engine->userLength, true, false);
    document()->stepNormalFontSize(up ? 1 : -1);
    // The step is relative, so runs of different sizes each move by one and keep their
    // differences, where a size would make them all equal. It acts on the selection made above.
    document()->applyCharacterFormat(pane(), QStringLiteral("step"), up ? 1 : -1);
    // The caret goes to the start of the main text; the selection the user had is not restored.
    editor()->setSelection(first, 0);
    releaseAndPost(QStringLiteral("hfquilo.fontChange"));
    // The change covers the whole text and not an edit the user typed, so the note is told to
    // update its text at once, under the name for a character format change.
    if (NBTextNote *shown = note())
        shown->updateText(kUndoNameCharFormat, nullptr);
}

void NBLumaretView::loadBrush(int64_t tag)
{
    editor()->loadBrush(int32_t(tag));
    // A copy is kept apart from the engine's own brush, for activateBrush to paint with later.
    // While there is none, the activateBrush item stays disabled.
    g_capturedBrush = CopyBrush();
    g_brushArmed = false;
    if (NBPageView *page = pageView(); page && page->owner())
        page->owner()->updateToolbar();
}

void NBLumaretView::activateBrush()
{
    // The brush is disarmed before it paints, so one arming serves one text. becomeFirstResponder
    // reads the flag before calling here for this reason.
    g_brushArmed = false;
    editor()->applyBrush(g_capturedBrush.get());
}

// ---- Lists and tables ----

void NBLumaretView::insertBeforeTable()
{
    // Alt is read at the moment the command runs, so it must still be held when the item is
    // chosen.
    editor()->insertTableDelimiter(QGuiApplication::keyboardModifiers() & Qt::AltModifier);
}

void NBLumaretView::insertList(int64_t tag)
{
    // The tag indexes the markers, so only 0 to 3 are accepted; tag 2, for example, gives the
    // dash. Other tags do nothing.
    if (tag < 0 || tag >= int64_t(std::size(kListMarkers)))
        return;
    if (note()->noteType() == kNoteTypeTitle) {
        // A title holds no list: a new note takes it.
        if (NBPageView *page = pageView())
            page->newAutoList(kListMarkers[tag]);
        // Returns even when there is no page view, so that a title never reaches the list code
        // below.
        return;
    }
    // The record starts zeroed, so a field that the defaults do not fill in is 0 and not a random
    // value.
    PropertyRecord list{};
    GetDefaultListProperties(kListMarkers[tag], &list);
    editor()->insertList(&list);
}

// ---- Tags ----

void NBLumaretView::insertTagCore(const NBTag &tag, bool overwrite)
{
    // A tag that was not inserted must not become the last one used, so a failed insertion ends
    // here.
    if (!editor() || !editor()->insertTag(tag.guid(), overwrite))
        return;
    NBTagManager::sharedInstance().setLastTagGuid(tag.guid());
}

void NBLumaretView::insertTag(int64_t index, bool overwrite)
{
    const std::vector<std::shared_ptr<NBTag>> &tags = NBTagManager::sharedInstance().orderedTags();
    // Negative indexes and those past the end are caught before the conversion to size_t, where a
    // negative one would turn into a huge number.
    if (index < 0 || index >= int64_t(tags.size())) {
        platform::SystemBeep();
        return;
    }
    insertTagCore(*tags[size_t(index)], overwrite);
}

bool NBLumaretView::DecideNewTable(QAction *item, const TextState &state)
{
    const bool inTable = state.mask & kMaskTable;
    // The title is set before the lock is looked at, so a disabled item still names the action
    // that fits the selection.
    if (item)
        item->setText(inTable ? QStringLiteral("Convert Table to Text") : QStringLiteral("Insert Table\u2026"));
    if (state.locked)
        return false;
    // Inside a table the item converts it, which is allowed even if the selection is also in a
    // list. Outside, a new table is refused in a list and in a line editor, and textState counts
    // an editable title as one.
    return inTable || !(state.mask & (kMaskInList | kMaskLineEditor));
}

bool NBLumaretView::tableHasBorder()
{
    const std::optional<QVariantMap> border = document()->borderProperties(pane(), kDomainTable);
    // A missing type reads as 0 and counts as no border, so toggling then draws one.
    return border && border->value(QStringLiteral("type")).toInt() != 0;
}

void NBLumaretView::toggleTableBorder()
{
    if (tableHasBorder()) {
        // Clearing the type is enough to take the border away; colour and width are set afresh
        // whenever it is switched on.
        document()->applyBorderFormat(pane(), QStringLiteral("type"), 0, kDomainTable);
    } else {
        document()->applyBorderFormat(pane(), QStringLiteral("type"), kBorderBoxed, kDomainTable);
        // Colour and width belong to the step that drew the border.
        document()->setSuppressUndo(true);
        document()->applyBorderFormat(pane(), QStringLiteral("b_color"), uint(kBorderKolor.value()), kDomainTable);
        document()->applyBorderFormat(pane(), QStringLiteral("b_width"), kBorderWidthEmu, kDomainTable);
        // Ends the suppression started after the type was applied, so that one undo takes back the
        // box with its colour and width and the next edit is recorded as usual.
        document()->setSuppressUndo(false);
    }
    NBPropertyCache::sharedInstance().releaseProperties();
    NotifyNotebookChange(notebook(), document(), QStringLiteral("lmb.tableChange"), false);
}

// ---- Insertions, structure and finding ----

void NBLumaretView::insertSpecialCharacter(const QString &title)
{
    // The character is found from the item's title. A title that yields none, including the empty
    // one used for a missing item, inserts nothing.
    if (const QString character = SpecialCharacterOfTitle(title); !character.isEmpty())
        insertText(character);
}

void NBLumaretView::showStructure()
{
    LumaretDoc *engine = lumaretDoc();
    DisplayOptions &options = pane()->displayOptions;
    // The selection is turned off while the layout it was drawn in still stands, before the option
    // changes what the text shows.
    TurnOffSel(engine, pane());
    options.showEverything = options.showEverything ? 0 : 1;
    // Marks are switched on along with the structure but not off again with it, so they remain
    // visible after going back to the normal layout.
    if (options.showEverything)
        options.showMarks = 1;
    // The options alone change nothing on screen; the document has to be invalidated to be laid
    // out with them.
    InvalDoc(engine);
}

void NBLumaretView::setFindString()
{
    const auto [first, length] = editor()->selectionRange();
    // A caret has length 0 and no selection may give a negative start; in both cases the old
    // search string stays.
    if (first < 0 || length <= 0)
        return;
    // The range ends just past the last character: a selection from 30 with length 12 extracts 30
    // up to, but not including, 42.
    QString text = ExtractPlainText({lumaretDoc(), first, first + length}, false);
    if (const qsizetype end = text.indexOf(u'\n'); end >= 0)
        text.truncate(end);
    // A selection that begins with a paragraph end is cut down to nothing above, and an empty
    // string must not replace the one being searched for.
    if (text.isEmpty())
        return;
    // Stored before the notice is posted, so that a listener that reads the preference gets the
    // new string.
    NBPrefController::sharedInstance().setSearchString(text);
    platform::Center().postNotification(QStringLiteral("hfquilo.updateSearch"));
}

// ---- Editing ----

bool NBLumaretView::CanPaste(uint32_t mask)
{
    LumaretPasteboard *general = g_generalPasteboard;
    if (!general)
        return false;
    // The engine's own copy is still what the pasteboard offers.
    if (general->changeCount() == g_clipboardCounter) {
        // An equal change count means that nothing has been written to the pasteboard since the
        // engine's copy, so the clipboard document is judged directly instead of the offered
        // formats.
        if (!g_clipboardDoc || g_clipboardDoc->clipContents == kClipNothing)
            return false;
        // A copied picture can go into ordinary text but not into a line editor, such as a title.
        return !(g_clipboardDoc->clipContents == kClipPicture && (mask & kMaskLineEditor));
    }
    const QMimeData *contents = general->contents();
    if (!contents)
        return false;
    const QStringList offered = contents->formats();
    // For contents from elsewhere, one format that the engine knows is enough. The mask plays no
    // part here, so the answer is the same for a title and for ordinary text.
    return std::any_of(g_clipboardTypes.begin(), g_clipboardTypes.end(),
                       [&offered](const QString &type) { return offered.contains(type); });
}
