/*
 * Builds the menu for a right click in the text. The click is located first, and what lies there
 * decides both what gets selected (a paragraph, a picture, a knot or a word) and which of the
 * host's menus is copied. Items for spelling, knots and tables are then inserted above the host's
 * own, and the finished menu is kept in the view while it shows. The inserted items run later, so
 * they carry their word or a tag with them; a tag is a position in the kink list handed to the
 * pane editor.
 */
#include "LBDraftView.h"

#include "LBDocument.h"
#include "LBPaneEditor.h"
#include "LBSpellChecker.h"
#include "LBViewService.h"
#include "document/textFetch.h"
#include "host/engineState.h"
#include "host/lumaretConfig.h"
#include "knots/knot.h"
#include "knots/knotRecords.h"
#include "layout/formatLine.h"
#include "layout/locator.h"
#include "panes/paneRecords.h"
#include "panes/select.h"
#include "properties/propertyFetch.h"
#include "text/visibleText.h"
#include "text/words.h"

#include <QContextMenuEvent>
#include <QMenu>

#include <cmath>
#include <functional>
#include <vector>

namespace {

// Locator options of a right click: the character under the point, then any
// cp of the line beside it.
constexpr uint32_t kLocateCharacter = 4;
constexpr uint32_t kLocateBeside = 5;

bool IsBesideLine(const PointLocator &locator)
{
    return locator.zone == kZoneLeft || locator.zone == kZoneRight;
}

// A copy of a host's menu holds the same items; the host's menu still checks
// them as the copy shows and enables them again as it hides. No menu for none.
std::unique_ptr<QMenu> CopyOfMenu(QMenu *source)
{
    if (!source)
        return nullptr;
    auto copy = std::make_unique<QMenu>();
    // Adding actions does not transfer them: they still belong to the host's objects, so
    // destroying the copy leaves them intact. Items made by MenuInserter have the copy as their
    // parent and are destroyed with it.
    copy->addActions(source->actions());
    QObject::connect(copy.get(), &QMenu::aboutToShow, source, &QMenu::aboutToShow);
    QObject::connect(copy.get(), &QMenu::aboutToHide, source, &QMenu::aboutToHide);
    return copy;
}

// Inserts items into a menu one after the other from a position.
class MenuInserter
{
public:
    MenuInserter(QMenu &menu, int index) : m_menu(menu), m_index(index) {}

    QAction *add(const QString &title, std::function<void()> run)
    {
        auto *item = new QAction(title, &m_menu);
        // Item and connection both end with the menu, so whatever run captures has to stay usable
        // until then.
        QObject::connect(item, &QAction::triggered, &m_menu, std::move(run));
        insert(item);
        return item;
    }
    void addDisabled(const QString &title) { add(title, [] {})->setEnabled(false); }
    // A disabled item above all others; later items still follow the earlier ones.
    void addDisabledAtTop(const QString &title)
    {
        auto *item = new QAction(title, &m_menu);
        item->setEnabled(false);
        const QList<QAction *> items = m_menu.actions();
        m_menu.insertAction(items.isEmpty() ? nullptr : items.front(), item);
        // The new top item pushes the others down by one. With three items inserted the index goes
        // from 3 to 4, and the next item still lands right behind them.
        ++m_index;
    }
    void addSeparator()
    {
        auto *separator = new QAction(&m_menu);
        separator->setSeparator(true);
        insert(separator);
    }

private:
    void insert(QAction *item)
    {
        const QList<QAction *> items = m_menu.actions();
        // Qt appends when the item to insert before is null, which covers an empty menu and an
        // index at the end.
        m_menu.insertAction(m_index < items.size() ? items[m_index] : nullptr, item);
        ++m_index;
    }

    QMenu &m_menu;
    int m_index;
};

// The knots a text menu offers, in menu order, with the names of their items.
struct SpecialKnot
{
    uint32_t knotType;
    const char *name;  // null: the knot is recorded without an item
};
constexpr SpecialKnot kSpecialKnots[] = {
    {kKnotBookmark, nullptr},
    {kKnotCheckbox, "Checkbox"},
    {kKnotDivider, nullptr},
    {kKnotLink, "Link"},
    {kKnotList, "List"},
};

// The knots a right click selects whole.
constexpr uint32_t kWholeKnots[] = {kKnotBookmark, kKnotCheckbox, kKnotLink, kKnotTag};

} // namespace

// popup returns at once, while the menu is still open, so the menu has to outlive this handler;
// menuForEvent keeps it in m_contextMenu.
void LBDraftView::contextMenuEvent(QContextMenuEvent *event)
{
    if (QMenu *menu = menuForEvent(event->pos()))
        menu->popup(event->globalPos());
}

QMenu *LBDraftView::menuForEvent(const QPointF &pixels)
{
    Pane *shown = pane();
    if (!m_document || !shown || m_lumaretDoc->docType == kDocBare
        || (m_viewService && !m_viewService->mayRespond()))
        return nullptr;
    const QPointF point = toPoints({std::floor(pixels.x()), std::floor(pixels.y())});
    PointLocator locator;
    locator.doc = m_lumaretDoc;
    locator.pane = shown;
    locator.characterHit = 1;
    LocatePointInDoc(point.x(), point.y(), &locator, kLocateCharacter);
    std::unique_ptr<QMenu> menu;
    // A point on no character, nor beside a line, opens the text menu on the
    // selection as it is.
    bool onCharacter = true;
    if (locator.cp == kNoCp) {
        // The second search reuses the locator and may fill its cp and zone, so the test for a
        // click beside the line has to come after it.
        LocatePointInDoc(point.x(), point.y(), &locator, kLocateBeside);
        if (locator.cp == kNoCp)
            return nullptr;
        onCharacter = false;
    }
    if (IsBesideLine(locator)) {
        DocRange paragraph;
        FetchParaProps(m_lumaretDoc, shown, locator.cp, &paragraph, nullptr);
        SelectCpsCore(m_lumaretDoc, shown, paragraph.firstCp, paragraph.limitCp, true, false);
        shown->selectState.units = 3;
        menu = CopyOfMenu(m_viewService ? m_viewService->paragraphContextMenu() : nullptr);
    } else if (!onCharacter) {
        menu = CopyOfMenu(m_viewService ? m_viewService->textContextMenu() : nullptr);
        // Nothing is selected on this path; the selection as it stands takes the place of the
        // clicked word in the menu.
        const SelectState &selection = shown->selectState;
        if (menu)
            modifyTextMenu(*menu, {m_lumaretDoc, selection.firstCp, selection.limitCp}, shown, false);
    } else if (DocRange picture; CpIsWithinKnot(m_lumaretDoc, locator.cp, kKnotPicture, &picture, false)) {
        SelectCpsCore(m_lumaretDoc, shown, picture.firstCp, picture.limitCp, true, false);
        menu = CopyOfMenu(m_viewService ? m_viewService->pictureContextMenu() : nullptr);
        if (menu)
            modifyPictureMenu(*menu, picture, shown);
    } else {
        // The answer is needed twice: a misspelt word is selected even inside a larger selection,
        // and the menu then offers guesses for it.
        const bool spellError = m_viewService && m_viewService->spellingErrorAt(locator.cp);
        const DocRange word = selectForContext(locator.cp, spellError);
        menu = CopyOfMenu(m_viewService ? m_viewService->textContextMenu() : nullptr);
        if (menu)
            modifyTextMenu(*menu, word, shown, spellError);
    }
    // Without a host menu to copy nothing is shown, though the selection may have changed already.
    if (!menu)
        return nullptr;
    modifyContextMenu(*menu);
    // Storing the new menu destroys the one from the previous right click, along with the items
    // inserted into it.
    m_contextMenu = std::move(menu);
    return m_contextMenu.get();
}

// Selects what was clicked, a whole knot or else the word, and returns its range. A click inside
// the selection leaves it alone and returns an empty range at cp, so the menu gets no spelling
// items but still finds the knots there. The selection's limit is exclusive: with 10 to 20
// selected, a click at 19 keeps it, and one at 20 selects anew.
DocRange LBDraftView::selectForContext(int32_t cp, bool spellError)
{
    Pane *shown = pane();
    const SelectState &selection = shown->selectState;
    // A click into the selection keeps it for the menu's commands.
    if (!spellError && cp >= selection.firstCp && cp < selection.limitCp)
        return {m_lumaretDoc, cp, cp};
    DocRange range{m_lumaretDoc, cp, cp};
    bool inKnot = false;
    for (const uint32_t type : kWholeKnots) {
        if (CpIsWithinKnot(m_lumaretDoc, cp, type, &range, false)) {
            inKnot = true;
            break;
        }
    }
    if (!inKnot) {
        range.firstCp = WordStart(m_lumaretDoc, shown, cp);
        range.limitCp = WordLimit(m_lumaretDoc, shown, cp, false);
    }
    SelectCpsCore(m_lumaretDoc, shown, range.firstCp, range.limitCp, true, false);
    return range;
}

void LBDraftView::modifyTextMenu(QMenu &menu, const DocRange &wordRange, Pane *shown, bool spellError)
{
    LBPaneEditor *paneEditor = editor();
    if (!paneEditor)
        return;
    MenuInserter items(menu, 0);
    // Spelling: the word's guesses, or taking a learnt word back.
    const QString word =
        wordRange.limitCp > wordRange.firstCp ? ExtractPlainText(wordRange, false) : QString();
    LBSpellChecker *checker = m_document->spellChecker();
    if (!word.isEmpty() && checker) {
        // Asked before the spelling error, so a learnt word gets the offer to unlearn it and no
        // guesses.
        if (checker->hasLearnedWord(word)) {
            items.add(QStringLiteral("Unlearn \"%1\"").arg(word), [this, word] { unlearnWord(word); });
            items.addSeparator();
        } else if (spellError) {
            const QStringList guesses = m_document->guessesForWord(word);
            for (const QString &guess : guesses)
                items.add(guess, [this, guess] { correctBadWord(guess); });
            if (guesses.isEmpty())
                items.addDisabled(QStringLiteral("No Guesses Found"));
            items.addSeparator();
            items.add(QStringLiteral("Ignore \"%1\"").arg(word), [this] { ignoreWord(); });
            items.add(QStringLiteral("Learn \"%1\"").arg(word), [this, word] { learnWord(word); });
            items.addSeparator();
        }
    }
    // The code of a single selected character.
    const SelectState &selection = shown->selectState;
    // A selection of 5 to 6 passes, provided the clicked word starts at 5 as well; a column
    // selection does not. The code is shown in hexadecimal with at least four digits, so a
    // selected A gives "Unicode 0041".
    if (!IsColumnSelection(selection) && selection.limitCp - selection.firstCp == 1
        && selection.firstCp == wordRange.firstCp) {
        const QString character = RawTextString(m_lumaretDoc, selection.firstCp, selection.limitCp);
        if (!character.isEmpty() && character.front().unicode() >= 2)
            items.addDisabledAtTop(
                QStringLiteral("Unicode %1").arg(character.front().unicode(), 4, 16, QLatin1Char('0')));
    }
    // The knots at the word's start, each item tagged by its kink's entry.
    const int32_t cp = wordRange.firstCp;
    std::vector<LBPaneEditor::KinkInfo> kinks;
    bool separated = false;
    for (const SpecialKnot &special : kSpecialKnots) {
        DocRange knot{m_lumaretDoc, cp, cp};
        if (kinks.size() >= kMaxKnotMarks || !CpIsWithinKnot(m_lumaretDoc, cp, special.knotType, &knot, false))
            continue;
        // The tag is the knot's position in the list, and knots without an item take a place as
        // well. At a bookmark that is also in a link, the bookmark is recorded as 0 and the link's
        // items carry 1.
        const int tag = int(kinks.size());
        kinks.push_back({knot.firstCp, 0, int32_t(KnotDescriptorFor(special.knotType).lineKink)});
        if (!special.name)
            continue;
        if (!separated) {
            items.addSeparator();
            separated = true;
        }
        items.add(QStringLiteral("Change %1").arg(QLatin1String(special.name)),
                  [paneEditor, tag] { paneEditor->executeSpecial(tag); });
        if (special.knotType == kKnotList) {
            items.add(QStringLiteral("Convert List to Text"), [paneEditor] { paneEditor->convertList(); });
            items.add(QStringLiteral("Select Entire List"), [paneEditor] { paneEditor->selectList(); });
        } else if (special.knotType == kKnotLink) {
            KnotInfo link;
            if (FetchKnot(m_lumaretDoc, cp, &link, kKnotLink) && link.kinkCount >= 3
                && RawTextString(m_lumaretDoc, link.kinkCps[0] + 1, link.kinkCps[1]).startsWith(QLatin1String("file:/"))) {
                // The setting changes the title alone; both titles run openLinkFile with the same
                // tag.
                items.add(g_lumaretConfig.openFileLinks ? QStringLiteral("Show in Folder")
                                                        : QStringLiteral("Open Link File"),
                          [paneEditor, tag] { paneEditor->openLinkFile(tag); });
            }
            items.add(QStringLiteral("Copy Link"), [paneEditor, tag] { paneEditor->copyLink(tag); });
            items.add(QStringLiteral("Deactivate Link"), [paneEditor, tag] { paneEditor->deactivateLink(tag); });
        }
    }
    if (CpIsWithinKnot(m_lumaretDoc, cp, kKnotTable, nullptr, false)) {
        if (kinks.empty())
            items.addSeparator();
        items.add(QStringLiteral("Select Entire Table"), [paneEditor] { paneEditor->selectTable(); });
        items.add(QStringLiteral("Select Whole Table Rows"), [paneEditor] { paneEditor->selectTableRows(); });
        items.addSeparator();
        // The first argument chooses rows (true) or columns (false), the second the side: false is
        // above or left, true is below or right.
        items.add(QStringLiteral("Insert Rows Above"), [paneEditor] { paneEditor->insertInTable(true, false); });
        items.add(QStringLiteral("Insert Rows Below"), [paneEditor] { paneEditor->insertInTable(true, true); });
        items.add(QStringLiteral("Delete Rows"), [paneEditor] { paneEditor->deleteInTable(true); });
        items.addSeparator();
        items.add(QStringLiteral("Insert Columns Left"), [paneEditor] { paneEditor->insertInTable(false, false); });
        items.add(QStringLiteral("Insert Columns Right"), [paneEditor] { paneEditor->insertInTable(false, true); });
        items.add(QStringLiteral("Delete Columns"), [paneEditor] { paneEditor->deleteInTable(false); });
    }
    // Handed over once it is complete, as the tags in the items are positions in it; reordering
    // the list would make them point at other knots.
    if (!kinks.empty())
        paneEditor->saveKinkInfo(std::move(kinks));
}

void LBDraftView::modifyContextMenu(QMenu &menu)
{
    // The caret holds still while the menu shows.
    connect(&menu, &QMenu::aboutToShow, this, [this] { setBlockBlink(true); });
    connect(&menu, &QMenu::aboutToHide, this, [this] { setBlockBlink(false); });
}

void LBDraftView::correctBadWord(const QString &word)
{
    if (m_viewService)
        m_viewService->correctWord(word);
}

// Takes the word from the selection at the time the item runs, which works because
// selectForContext has selected the misspelt word.
void LBDraftView::ignoreWord()
{
    Pane *shown = pane();
    if (!m_viewService || !shown)
        return;
    const SelectState &selection = shown->selectState;
    m_viewService->rememberWord(ExtractPlainText({m_lumaretDoc, selection.firstCp, selection.limitCp}, false));
}

// After the checker has learnt the word, the view's current error and the marks on that word are
// cleared as well, since they were set before.
void LBDraftView::learnWord(const QString &word)
{
    if (LBSpellChecker *checker = m_document ? m_document->spellChecker() : nullptr)
        checker->learnWord(word);
    if (m_viewService) {
        m_viewService->clearSpellingError();
        m_viewService->clearGoodWordMarks(word);
    }
}

void LBDraftView::unlearnWord(const QString &word)
{
    if (LBSpellChecker *checker = m_document ? m_document->spellChecker() : nullptr)
        checker->unlearnWord(word);
}
