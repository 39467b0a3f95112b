#pragma once

#include "BWToolbarSegments.h"
#include "BWToolbarView.h"
#include "Controllers/NBPageHistory.h"
#include "LBRulerViewDelegate.h"
#include "Model/NBNotebookParts.h"
#include "Views/NBPageViewOwner.h"
#include "Views/NBWorkbenchOwner.h"
#include "Views/NBWindow.h"

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

class LBDocument;
class NBContainerElement;
class NBLinkNote;
class NBLumaretView;
class NBNote;
class NBNotebook;
class NBPage;
class NBMarginViewController;
class NBPageContainerView;
class NBPageView;
class NBSearchController;
class NBTag;
class QPrinter;
class NBTextNoteView;
class NBWindowControllerHost;
class NBWorkbenchSearchVC;
class NBWorkbenchView;
class QAbstractButton;
class QAction;
class QKeyEvent;
class QMimeData;
class QScrollArea;
class QTimer;

namespace platform {
struct Notification;
}

// The controller of one notebook window. Exactly one exists for each notebook
// shown; the notebook and its controller point to each other. It owns the
// window and the workbench, observes the notices that concern its notebook
// and keeps the window in step with the page shown and its locks.
//
// In notices the controller is named by its NBNotebookWindow (notice()), as
// the model and the page view name it.
//
// Life: made with its host, given its notebook, its window loaded
// (windowDidLoad), set up (finishSetup); closing saves and closes the
// notebook, after which the controller deletes itself once the event loop
// next runs. Main thread only.
//
// The window's layout (the navigator split and the workbench) lives in
// NBWindowController_Layout.cpp, page navigation, history and passwords in
// NBWindowController_Navigation.cpp.
class NBWindowController : public QObject,
                           public NBNotebookWindow,
                           public NBPageViewOwner,
                           public NBWorkbenchOwner,
                           public LBRulerViewDelegate,
                           public BWToolbarDelegate,
                           public BWToolbarSegmentsDelegate,
                           private NBWindowDelegate
{
    Q_OBJECT

public:
    explicit NBWindowController(NBWindowControllerHost &host);
    ~NBWindowController() override;

    // The notebook's window, as the notebook makes it: the controller with
    // the notebook, its window with the notebook's frame and title, hidden
    // while the notebook asks, set up, showing the notebook's page. The
    // controller belongs to the notebook's window from then on.
    static NBWindowController *createWindow(NBNotebook &notebook, NBWindowControllerHost &host);

    NBNotebook *notebook() const { return m_notebook; }
    void setNotebook(NBNotebook *notebook) { m_notebook = notebook; }
    // The window, loaded on first use.
    NBWindow *window();
    // The object of the controller's notices.
    void *notice() { return static_cast<NBNotebookWindow *>(this); }

    // The window's parts.
    NBPageView *pageView() override;
    NBWindowSplitView *splitView() { return window()->splitView(); }
    NBPageContainerView *pageContainerView() { return window()->pageContainerView(); }
    QScrollArea *navigatorScrollView() { return window()->navigatorScrollView(); }
    QWidget *navigatorView() { return window()->navigatorView(); }
    NBWorkbenchView *workbench() const { return m_workbench.get(); }
    QString filePath() const;

    // Set-up once the window is loaded and given its frame.
    void finishSetup();
    bool finishingSetup() const { return m_finishingSetup; }
    // The add-section and page-options buttons follow the notebook's locks.
    void enableUIForLockStatus();
    // Brings the window to the front as the active one.
    void makeVisible();
    // The Close command: ends editing, then closes the window when it may.
    void close();

    // NBNotebookWindow.
    bool isVisible() const override;
    bool isZoomed() const override;
    QRectF contentRect() const override;
    double navigatorWidth() const override;
    std::optional<int32_t> workbenchFunction() const override;
    int32_t shownPageLockReason() const override;
    QString shownPageGuid() const override;
    void normalize(bool strong) override;
    void stopBackgroundTasks() override;
    void startBackgroundTasks() override;
    void saveTypingNote() override;
    // Loads the page with the GUID when it is not the one shown; else
    // reloads the page shown.
    void reloadPage(const QString &pageGuid, bool keepSelection) override;
    // Gives the page to the page view.
    void loadPage(const std::shared_ptr<NBPage> &page);

    // NBPageViewOwner and NBWorkbenchOwner.
    NBNotebookWindow *notebookWindow() override { return this; }
    // Waits for the toolbar's workbench control.
    void updateWorkbenchButton() override {}
    // The search field shows the preference's search string.
    void updateSearchField() override;
    // Opens the workbench on its format pane (unless it shows it) at the
    // domain with the view's panel open (47: no particular panel).
    void selectFormatDomain(int32_t domain, int32_t view) override;
    bool launchComplete() const override;
    // The zoom the toolbar's pop-up shows (its item tag, zoom in percent),
    // and whether it takes a choice; kept also while the bar has no pop-up.
    void setZoom(double zoom) override;
    struct ZoomShown {
        int percent = 100;
        bool enabled = true;
    };
    ZoomShown zoomShown() const { return m_zoomShown; }
    void noteRecentPageVisit(NBPage &page) override;
    // The tools' enabled and selected states follow the page, its locks
    // and the selection (NBWindowController_Toolbar.cpp); nothing while the
    // bar is hidden.
    void updateToolbar() override;
    void setWindowTitle() override;
    // The Delete command: the selected zidir leave the page as one undo step.
    void deleteSelection() override;
    // The note clipboard (NBWindowController_NoteActions.cpp): Copy and Cut
    // of the selected zidir, Paste of what the pasteboard holds for a note.
    void copyZidir() override;
    void cutZidir() override;
    void pasteForNote(const QMimeData &pasteboard) override;
    void pasteZidir(const QMimeData &pasteboard) override;
    // Paste as Plain Text: the pasteboard's text without its formatting
    // becomes a text note at the insertion point; a link alone a link note.
    void pasteAsPlainText(const QMimeData &pasteboard) override;
    // A workbench open on its format pane turns to the note domain, unless
    // a note's text is being typed in.
    void ensureNoteDomain() override;
    // Escape stops the navigator's renaming or tab drag.
    void cancelNavigatorOperation() override;
    // Whether a colour well of the format pane is the colour panel's.
    bool isColorWellActive() const override;
    void installZidir(const QStringList &guids) override;
    void previewWasUpdated(const NBElement &note) override;
    bool fileStatusShowing() const override;
    void increaseZoomBy(double factor) override;
    QWidget *viewForPoint(const QPoint &windowPoint) override;
    // The menu of a right click on empty page; its items are the window's
    // commands. The window owns it.
    QMenu *pageContextMenu() override { return m_pageContextMenu; }
    void setPageContextMenu(QMenu *menu) { m_pageContextMenu = menu; }

    // The toolbar (NBWindowController_Toolbar.cpp): the window's tools, its
    // segment bars' tabs and clicks, and the states kept in step.
    BWToolbarView *toolbarView() const;
    QString toolbarGuid() const override;
    std::span<const BWToolbarItem> toolbarItems() const override;
    QStringList defaultToolbarItems() const override;
    bool canCustomize() const override;
    QMenu *menuForPopup(const BWToolbarItem &item, BWToolbarView &toolbar) override;
    QString recentSearchKey(const BWToolbarItem &item, BWToolbarView &toolbar) override;
    void toolbarAction(const QString &actionName, BWToolbarView &toolbar) override;
    void toolbarControlAction(const QString &actionName, QWidget &control, BWToolbarView &toolbar) override;
    void setupCompleteForToolbar(BWToolbarView &toolbar) override;
    void toolbarBecameVisible(BWToolbarView &toolbar) override;
    void toolbarItemsChanged(BWToolbarView &toolbar) override;
    void customizationWillBeginForToolbar(BWToolbarView &toolbar) override;
    void customizationDidEndForToolbar(BWToolbarView &toolbar) override;
    QList<BWSegmentContent> tabsForSegments(BWToolbarSegments &bar) override;
    void tabWasSelected(uint64_t index, BWToolbarSegments &bar) override;
    void sameTabWasSelected(uint64_t index, BWToolbarSegments &bar) override;
    // The segment bar of the tool with the GUID, when the bar shows it.
    BWToolbarSegments *segmentsForGuid(const char *guid) const;
    // The text tools follow the text being typed, or the page's insertion
    // point; a notice of another notebook is ignored.
    void selectionChanged(const platform::Notification *notification);
    // The Align bar shows the paragraph alignment of the document's selection.
    void alignmentChangedForDoc(const LBDocument *document);
    // The Undo bar's tabs follow the notebook's undo and redo.
    void updateUndoTool();
    // The search field takes the focus when the bar shows it; else the find panel.
    void focusFindOrPanel();
    // The Drawing bar selects the tool (an NBDrawingTool code).
    void setDrawingTool(int64_t tool);
    // Every drawing bar of the window is told the page view's tool unless
    // the window's bars (and the bar given) show it already.
    void resetDrawingTool(BWToolbarSegments *bar);
    // The note-options pop-up: the note items aimed at the single selected
    // note's view, then the note type's own items (a text note's only while
    // its text is being typed).
    void updateNoteOptionMenu(QMenu &menu);
    QMenu *noteOptionMenu() const { return m_noteOptionMenu; }
    QMenu *zoomMenu() const { return m_zoomMenu; }

    // Layout: the navigator split (NBWindowController_Layout.cpp).
    bool isNavigatorClosed() const;
    double defaultSplitPosition() const;
    // Moves divider 0 to the position (0 keeps it) and remembers it.
    void setAndSaveSplitPosition(double position);
    void updateSplitToggleButton();
    // The navigator's button or menu command; with no sender's kind the
    // navigator opens.
    enum class Sender { None, MenuItem, Button };
    void toggleNavigator(Sender sender);
    void revealInNavigator();
    double fixedNavigatorWidth() const { return m_fixedNavigatorWidth; }
    // The navigator width all windows share, the user default "hfquilo.split".
    static int64_t sharedSplitPosition();
    static void setSharedSplitPosition(int64_t position);

    // Layout: the workbench.
    bool workbenchIsOpen() const;
    void setWorkbenchOpen(bool open);
    void closeWorkbench() { setWorkbenchOpen(false); }
    // Closes the workbench unless it shows the function; true when it closed it.
    bool closeWorkbenchIfNotFunction(int32_t function);
    // Shows the function (or, from a closing sender, closes the workbench
    // when it shows it already).
    void setWorkbenchFunction(int32_t function, bool repeatCloses);
    // The format pane's domain; 12 while the workbench shows another pane.
    uint32_t formatDomain() const;

    // Navigation (NBWindowController_Navigation.cpp).
    void moveToAdjacentPage(bool next);
    void moveToAdjacentSection(bool next);
    // Back (0) or forward (1) in the history; a negative index does nothing.
    void navigate(int64_t tabIndex);
    // The history in use: the application's or the window's own.
    NBPageHistory &history();
    const NBPageHistory &windowHistory() const { return m_navigationStack; }
    void clearWindowHistory();
    void toggleGlobalNav();
    // Scrolls the frames of the selected zidir, united, to the centre.
    void jumpToSelection();
    // The page picker in a popover: from a menu item beside the page's
    // left edge, from the toolbar's button below the pointer.
    void pagePicker(Sender sender);
    void updateBackButton(bool fromNotice);
    // The answer to a password question: the password entered (none when the
    // keychain answered) and the GUID of the notebook or section asked for.
    void passwordValidated(bool valid, const std::optional<QString> &password, const QString &elementGuid);
    // Whether a sheet (a password question among them) is attached to the window.
    bool hasAttachedSheet() const;

    // Actions on pages and sections (NBWindowController_PageActions.cpp).
    // Each works on the page shown, its section and the notebook.
    // fromMenu: asked by the user, so that the section's default template
    // would apply.
    void newPage(bool fromMenu);
    // A new page from the global default template of the preferences, or
    // blank without one.
    void newGlobalTemplatePage();
    // A new page from the section's default template, or blank without one.
    void newSectionTemplatePage();
    // The new-template dialog for the page shown.
    void saveAsTemplate();
    // The recent template at the index (oldest first) makes a new page after
    // the page shown, or with toPage is applied to it.
    void applyRecentTemplate(size_t index, bool toPage);
    void blankPage();
    void duplicatePage();
    void newSection();
    void copyPage();
    void cutPage();
    void deletePage();
    void copySection();
    void cutSection();
    // cutting: the question says "cut" in place of "delete".
    void deleteSection(bool cutting = false);
    // The navigator starts renaming the page shown, or its section.
    void renamePage();
    void renameSection();
    // Pastes a page or a section from the clipboard; false when it holds neither.
    bool paste();
    void sortNotebookSections();
    void sortSectionPages();
    void updatePageNames();
    void increasePageIndent() { changePageIndent(true); }
    void decreasePageIndent() { changePageIndent(false); }
    void lockPage();
    void convertConflict();
    void snapToGrid();
    // Bold, italic, underline or strike ("bold", "italic", "under",
    // "strike"): flipped over the selection of the note being typed, else in
    // the style the page's insertion point types with.
    void toggleCharacterStyle(const QString &key);
    // Arms the captured format brush, or disarms it.
    void activateBrush();
    void setRuleLines(int32_t kind);
    // The page view's insert-space gesture; writing space added at once below
    // the page's end (downward) or right of it.
    void insertSpace();
    void insertInstantSpace(bool downward);
    // Whether a command the menu validation does not list (by its action
    // name) can act now: the insertion point's styles, with their check
    // marks, and the section link. Other actions answer true.
    bool validatePageCommand(const QString &action, QAction *item);

    // Menu validation (NBWindowController_Validation.cpp): whether the
    // window's command (by its action name) is enabled, with the item (may be
    // null) titled and checked as it shows the state; none for an action the
    // window's table does not list. Nothing is enabled while long file work
    // shows or the toolbar is being customised over the window.
    std::optional<bool> validateMenuItem(const QString &action, QAction *item);

    // Commands on the selected zidir (NBWindowController_NoteCommands.cpp).
    // Whether the single selected link note, unlocked, converts as the
    // command (by its action name) asks: a web page is made of no link to
    // this program, nor of a file other than an HTML page.
    bool canConvertLink(const QString &action) const;
    // Whether a text note's text is being typed, which sorting works on.
    bool canSortText() const;
    // Recording (NBWindowController_Recording.cpp): stops the recording that
    // runs, else records into a new note on the page shown.
    void recordAudioVideo(bool video);
    // Titles the item by what it would do; the other kind waits while one records.
    bool validateRecordCommand(QAction *item);
    // A playback link on the page to the moment the current movie or
    // recording has reached.
    void insertVideoLink();
    // Shows the page of the current movie or recording.
    void showVideoPage();
    // A camera picture onto the page shown, through the snapshot sheet.
    void takeSnapshot();
    // Both need a current movie or recording; the link, a page it may change.
    bool validateVideoCommand(const QString &action);
    // Starts typing a new text note where one goes.
    void insertTextNote();
    void bringForward();
    void sendBackward();
    void bringToFront();
    void sendToBack();
    // Aligns the selected, unlocked zidir on their bounding box by the tag:
    // 0 left, 1 right, 2 centres across, 3 top, 4 bottom, 5 centres down;
    // one undo step, none when no note moves.
    void alignZidir(int64_t tag);
    // Ends editing and selects every unlocked note of the page.
    void selectAllZidir() override;
    // The first selected text note in reading order takes the text of the
    // others, which leave the page.
    void mergeTextZidir();
    // The single selected link note becomes a text note holding the link, or
    // a web note of its address.
    void convertLinkToText();
    void convertLinkToWebPage();
    // A picture of the selected zidir as an image note: tag 0 in their place
    // (undone with them in one step), another beside them.
    void convertToPicture(int64_t tag);
    // A text note that starts with a list: 0 numbered, 1 bullets, 2 dashes,
    // 3 check boxes.
    void insertList(int64_t index);
    // The file commands of the Insert menu: the page view asks for one file
    // of the kind's types and makes a note of the kind from it.
    enum class InsertFileKind { Audio, Movie, PDF, Picture, Text, Icon };
    void insertFromFile(InsertFileKind kind);
    // A text note of the first character of the menu item's title.
    void insertSpecialCharacter(const QString &title);
    // The commands that ask in a sheet (NBWindowController_Sheets.cpp).
    // In the text being typed they insert into it; otherwise a new note goes
    // on the page where notes go: a link note (tag 1: to an e-mail message),
    // a web page note, a text note of the date text (tag 0 asks for its form
    // first), a text note of a table.
    void insertLink(int64_t tag);
    void insertWebPage();
    void insertDate(int64_t tag);
    void newTable();
    // Sorts in the text being typed; nothing when none is.
    void sortText();
    // The style sheet: text styles and note borders.
    void manageStyles();
    // Tab out of the page's title: a page with nothing but its title and
    // locked zidir gets an empty text note across its width to type into.
    void tabOutOfTitle();
    // The single selected text note goes to a floating window.
    void editNoteInFloater();
    // The single selected note opens its file, as its own menu would.
    void openNoteFile();
    // The first selected note takes in its outside file again.
    void importNoteFile();
    // A floating note of the scratchpad closed with its text empty leaves its
    // page (the page goes too when only title zidir would be left on it).
    void checkEmptyFloater(const QString &noteGuid);

    // Tags (NBWindowController_Tags.cpp). The tag at the index among the
    // tag manager's ordered tags (none past the end or below 0) goes to the
    // selected zidir, and off the zidir that have it already.
    void assignTag(int64_t index);
    // The last tag used: into the text being typed when the sender's tag is
    // not 0 (replacing the selection unless the tag is 2), else onto the
    // selected zidir as a step of its own.
    void applyLastTag(int64_t senderTag);
    // The tags dialog; the tag chosen there goes into the text being typed
    // (sender's tag not 0; replacing the selection for a negative tag) or
    // onto the selected zidir.
    void editTags(int64_t senderTag);
    // Enables, titles and checks the tag items (assignTag, applyLastTag, editTags).
    bool validateTagCommand(const QString &action, QAction *item);

    // The search across notebooks (NBWindowController_Search.cpp).
    // The search the window made and shows in its workbench; a new one ends
    // the one before.
    const std::shared_ptr<NBSearchController> &currentSearch() const { return m_currentSearch; }
    void setCurrentSearch(std::shared_ptr<NBSearchController> search);
    // Stops the current search and lets it go.
    void releaseSearch();
    // Who asks for a search: the window opening its search pane (a search
    // for the last string), the Find command (the find dialog), the search
    // field (its text).
    enum class FindSender { Window, MenuItem, SearchField };
    void showFindPanel(FindSender sender, const QString &fieldText = QString());
    // The tag summary: every tagged note of the open notebooks.
    void showTagSummary();
    // Every bookmark of the open notebooks.
    void showBookmarks();
    // Lists made without a search, which the pane's refresh button makes
    // again: the recently edited pages, the notebook's pages section by
    // section, the conflict pages of every open notebook.
    void showRecentEdits();
    void showPagesByDate();
    void showConflicts();
    // The next occurrence of the search string on the page; a beep when none.
    void findAgain();
    void findOnPage();
    void showSearchResults(const NBSearchResultsCopy &copy) override;

    // Printing and page layout (NBWindowController_Print.cpp).
    // How a print request ended.
    enum class PrintReply { Printed = 1, Failed = 3 };
    // Prints with the preferences' paper, the options dialog and the print
    // panel shown.
    void printNotebook();
    // Prints the page, its section or the notebook (the printScope
    // preference) on the printer, within the margin preferences; with the
    // panel the options dialog and the system's print panel come first (and
    // cancelling either prints nothing). Margins that leave no room to print
    // are refused with a message.
    PrintReply printWithInfo(QPrinter &printInfo, bool showPanel);
    // The single selected note, a PDF note, prints its pages.
    void printPDFNote();
    // The system's page-layout panel, then the margins: the paper and the
    // margins go into the preferences only when both end with OK.
    void runPageLayout();
    // After the page layout ended with OK: the margins are stored, and shown
    // page breaks follow them.
    void pageLayoutEnded(const NBMarginViewController &margins);

    // Sharing (NBWindowController_Sharing.cpp): the notebook synchronised
    // with its master, shared into a folder the user chooses, no longer
    // shared; its master shown in the file manager (a beep when it is not
    // found). Sync and share act only while sharing is installed
    // (NBNotebookSharing).
    void syncNotebook();
    void shareNotebook();
    void shareNotebookTo(const QString &folder);
    void stopSharingNotebook();
    void showMaster();
    // Whether the sharing command (by its action name) can act now.
    bool validateSharingCommand(const QString &action) const;

    // Further commands (NBWindowController_Commands.cpp): internal links of
    // the notebook, the page's section, the page and the single selected
    // note on the clipboard.
    void copyNotebookLink();
    void copySectionLink();
    void copyPageLink();
    void copyNoteLink();
    // Rewrites the notebook file whole; the text being typed keeps its selection.
    void fullSave();
    void togglePageBreaks();
    void toggleInvisibles();
    // The format brush takes the most recent highlight colour, disarmed.
    void loadBrushWithHighlight();
    // Ctrl and a digit (with Alt, 10 to 18) run the numbered function the
    // preferences choose; true when the key is one of them (the caller eats
    // it), which acts on a key press.
    bool handleNumberKey(const QKeyEvent &event);
    // Function 1 drawing tool, 2 highlight, 3 notebook, 4 tag with the
    // number; a beep when there is nothing to act on.
    void executeFunction(int32_t function, int64_t number);

    // Page zoom (NBWindowController_Zoom.cpp): the View menu's steps, a
    // factor chosen (the pop-up, a percent item) and the global zoom's notice.
    void zoomIn();
    void zoomOut();
    void setZoomValue(double zoom);
    void enforceGlobalZoom();
    // The zoom the menu steps from: the global zoom, else the page's.
    double baseZoom() const;

    // Colours and fonts (NBWindowController_Colors.cpp). The colour panel
    // for what will be typed (or the selected texts), for the page's
    // background and for the section's own colour; its colours arrive in
    // changeColor, which applies them by what the panel was opened for.
    void showColors();
    void setPageBackgroundColor();
    // A section-colour item by its tag (scheme × 10,000 + colour index; the
    // custom item -2 opens the colour panel).
    void changeSectionColor(int64_t tag);
    // Sets up a section-colour item (check mark, swatch); whether it is enabled.
    bool handleSectionColorItem(QAction &item);
    void changeColor(const QColor &color);
    // The font panel, showing the selected text note's font or the
    // preferences' font; its choices go to the page view.
    void showFonts();
    void applyDefaultFont();
    // The whole text of every selected text note one size step bigger (up)
    // or smaller, as one "Formatting" step.
    void changeFontSize(bool up);

    // The ruler above the page's text notes (NBWindowController_Ruler.cpp).
    bool mayDrawRuler(LBRulerView *ruler) override;
    bool rulerShouldDrawIndentsAndTabs(LBRulerView *ruler) override;
    int32_t unitsForRuler(LBRulerView *ruler) override;
    // The page's zoom; 1 without a page, and for a zero zoom, which is logged.
    double zoomForRuler(LBRulerView *ruler) override;
    bool useBlueRuler(LBRulerView *ruler) override;
    // With a text view: its bounds less the engine's text inset at the zoom;
    // without one, the page view's left edge and width.
    void getDocumentWidth(LBRulerView *ruler, int32_t *width, QRectF *docArea, QRectF *marginRect,
                          QRectF *marginArea) override;
    void blockBlinking(LBRulerView *ruler, bool block) override;
    bool canMoveTableLeftIndent(LBRulerView *ruler, int32_t tableAlignment) override;
    void notifyOfChangedPosition(LBRulerView *ruler, const QString &name) override;
    // Notices of this window's notebook, views and the ruler's own document;
    // not those of other notebooks, windows or documents. An object of
    // another kind is logged and refused.
    bool shouldHandleNotification(LBRulerView *ruler, const platform::Notification &notification) override;
    bool rulerMayDragScaleLine(LBRulerView *ruler) override;
    bool rulerShouldBlockActions(LBRulerView *ruler) override;
    QVariantMap paragraphPropertiesForRuler(LBRulerView *ruler) override;
    QVariantMap tablePropertiesForRuler(LBRulerView *ruler) override;
    void releaseProperties() override;
    // The format pane, where tabs are edited.
    void doubleClickOnRulerTab(LBRulerView *ruler) override;

protected:
    // Ctrl and a digit anywhere in the window reach the numbered functions.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // NBWindowDelegate.
    bool windowShouldClose() override;
    void windowWillClose() override;
    void windowDidBecomeMain() override;
    void windowDidResignMain() override;
    void windowShouldZoom() override;

    void windowDidLoad();
    void observeNotifications();
    void sectionChanged();
    void pageRename(const platform::Notification &notification);
    void askForPassword(const platform::Notification &notification);
    void verifyNavigatorAcceptedPassword();
    void splitViewDidResizeSubviews();
    void setUpSplitPosition();
    void setUpWorkbench();
    void runWorkbenchAnimation(bool open);
    // Opens the workbench on the search pane (function 3) or the tag summary
    // (4); null when the pane could not be made.
    NBWorkbenchSearchVC *showSearchPane(int32_t function);
    // Shows the search's pane (function 3 or 4) and starts the search there.
    void runSearch(std::shared_ptr<NBSearchController> search, int32_t function);
    // Every bookmark, or every tagged note, of the open notebooks.
    void listEveryMark(bool bookmarks);
    // Shows the records in the search pane without a search; its refresh
    // button runs the command that made them again.
    void showPageList(const QList<NBFoundPage> &records, void (NBWindowController::*refresh)(), int32_t scope,
                      int32_t sort);
    std::shared_ptr<NBPage> shownPage() const;
    void changePageIndent(bool increase);
    // Keeps the undo ID of a run of changes (zoom, colours) while it is the
    // notebook's current one for the same element; else takes a new one (true).
    bool takeUndoID(uint32_t &runID, const QString &guid);
    std::shared_ptr<NBLinkNote> singleSelectedLink() const;
    // The undo ID of the run of tag changes (see NBWindowController_Tags.cpp).
    uint32_t tagUndoID();
    void applyTagToZidir(NBTag *tag, uint32_t undoID, bool removeSame);
    // The focused text view when it shows a text note's text; null else.
    NBLumaretView *typingTextView() const;
    // The view of the text note being typed in; null when none is.
    NBTextNoteView *typingTextNoteView() const;
    // A link or web note of the address made on the shown page at the point.
    void makeLinkNote(int32_t noteType, const QString &address, const QString &name, QPointF at);
    // The note leaves the canvas and the page.
    void removeNote(NBPage &page, const std::shared_ptr<NBNote> &note);
    void saveElement(const std::shared_ptr<NBElement> &element);
    void postUpdateNavigator(bool strong);
    // The add buttons and the navigator's context menus run the actions on
    // pages and sections (NBWindowController_PageActionsMenus.cpp).
    void installPageActionControls();
    // Makes the toolbar with its menus and observes what its tools follow.
    void installToolbar();

    NBWindowControllerHost &m_host;
    NBNotebook *m_notebook = nullptr;
    std::unique_ptr<NBWindow> m_window;
    std::unique_ptr<NBWorkbenchView> m_workbench;
    std::shared_ptr<NBSearchController> m_currentSearch;
    double m_fixedNavigatorWidth = 0;
    bool m_constrainingSplits = true;
    bool m_finishingSetup = false;
    // Set once the window closes its notebook.
    bool m_closing = false;
    bool m_askingPassword = false;
    NBPageHistory m_navigationStack;
    QPointer<QTimer> m_passwordFixTimer;
    QPointer<QMenu> m_pageContextMenu;
    // Runs of zoom, page colour and section colour changes: the undo ID of
    // each and the element of the last change; a pinch's running zoom (0 at
    // the start of each gesture).
    static constexpr uint32_t kNoUndoID = 0xFFFFFFFF;
    uint32_t m_zoomUndoID = kNoUndoID;
    uint32_t m_backColorUndoID = kNoUndoID;
    uint32_t m_sectionColorUndoID = kNoUndoID;
    uint32_t m_tagUndoID = kNoUndoID;
    QString m_lastUndoGuid;
    // Colour changes are ignored while the colour panel is being shown the
    // selection's colour.
    bool m_blockColorChanges = false;
    double m_accumulatedZoom = 0;
    ZoomShown m_zoomShown;
    QPointer<QMenu> m_zoomMenu;
    QPointer<QMenu> m_noteOptionMenu;
};
