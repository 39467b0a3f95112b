/*
 * Builds the menu bar's menus and the context menus from static row tables, and routes a chosen
 * item to whatever carries it out. Menus() holds the tables, which refer to their submenus by
 * name; FillMenu turns a table into a QMenu, makeItem gives each action its name, tag and trigger,
 * and hookUpMenu has a menu updated and validated as it opens. A trigger validates once more, then
 * runs at the item's target or, without one, at the NBMenuCommands. The connections hold a
 * reference to those commands, so they must outlive the menus. The bar also remembers which widget
 * lost the focus to it, for commandFocus.
 */
#include "Views/NBMenuBar.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>

#include <functional>
#include <utility>
#include <vector>

namespace {

// An item carries its tag, aim and target as dynamic properties of the QAction, so the static
// accessors need nothing but the item itself. The action name is kept apart from these, in the
// action's data().
const char *const kTagProperty = "tag";
// Holds "note" or "text", which FillMenu derives from the mark before a title. An unmarked item
// does not have the property, and aim() then gives an empty string.
const char *const kAimProperty = "aim";
// Holds a QPointer rather than a plain pointer, so an item whose target has been destroyed reads
// as having none.
const char *const kTargetProperty = "target";

// How an item's key works: as a key of the window, or only shown in the menu
// (the focused view handles the key itself: a text takes its own Ctrl+C).
enum class Key { Window, Shown };

// An item's key: the desktop's standard key for the command where Qt knows
// one (with the other keys the desktop binds to it), else the key written.
struct MenuKey {
    // Implicit on purpose: a row can write its key as plain text, as in {"New &Page", "newPage",
    // "Ctrl+Shift+P"}, and the conversion to MenuKey happens in the braces. The text is not
    // copied, so it must be a string that lasts, such as a literal.
    constexpr MenuKey(const char *written = "") : written(written) {}
    // Also implicit, so a bare QKeySequence::New works as a row's key. The second argument is the
    // fallback for desktops that bind nothing to the standard key.
    constexpr MenuKey(QKeySequence::StandardKey standard, const char *written = "")
        : standard(standard), written(written)
    {
    }

    // The written key counts only when the desktop has no binding at all; it is not added to the
    // standard ones. Save As, for example, has Ctrl+Shift+S only where keyBindings() comes back
    // empty. With neither a binding nor a written key the list is empty, and FillMenu gives the
    // item no shortcut.
    QList<QKeySequence> sequences() const
    {
        // The order matters to the caller: setShortcuts() takes the first sequence as the primary
        // one, which is the one a menu displays.
        QList<QKeySequence> keys = QKeySequence::keyBindings(standard);
        if (keys.isEmpty() && *written)
            keys.append(QKeySequence(QString::fromLatin1(written)));
        return keys;
    }

    // UnknownKey has no bindings, so a key given as text alone always ends up at the written
    // sequence.
    QKeySequence::StandardKey standard = QKeySequence::UnknownKey;
    // Must not be null, because sequences() reads its first character to see whether it is empty.
    const char *written;
};

// One row of a menu: a separator ("-"), an item, or a submenu (submenu names
// the menu's row list).
struct MenuRow {
    // Rows are filled by position, so a submenu row has to spell out the fields before it, as in
    // {"Zoom", "", "", 0, "zoom"}. A new field belongs at the end, or the existing rows shift. The
    // title is read as UTF-8, and an "&" in it marks the letter Qt underlines as the mnemonic.
    const char *title;
    // The name handed to validateMenuItem and to the perform call; item() looks items up by it
    // too. Several rows may share one, and then the tag tells them apart.
    const char *action = "";
    MenuKey key = {};
    // Its meaning depends on the action: a percent for zoomByPercent, a step up or down for
    // changeFontSize, a choice for insertList. Rows that leave it out get 0, which is also a real
    // choice for some actions.
    int64_t tag = 0;
    // When set, FillMenu uses only the title and this name; the row's action, key, tag and key
    // kind have no effect.
    const char *submenu = nullptr;
    // Rows marked Key::Shown display their key without claiming it for the window, so the focused
    // widget still receives the keystroke. The Edit menu does this for Cut, Copy, Paste, Delete
    // and Select All.
    Key keyKind = Key::Window;
};

// A menu as data. Tables refer to each other by name instead of nesting, so a submenu can stand
// anywhere in the list, before or after the table that opens it.
struct MenuTable {
    // The lookup key for FindMenu, and later the QMenu's object name. It must be unique, since the
    // search stops at the first match.
    const char *name;
    // Shown only for the menus the bar's constructor adds. Submenus take their title from the row
    // that opens them and context menus show none, so their tables leave it empty.
    const char *title;
    std::vector<MenuRow> items;
};

// Recognised by its whole title being "-". A longer title that begins with the same character,
// such as "-Select All", is an item with a mark.
const MenuRow kSeparator{"-"};

// The rows of the context menus. In a text note's menus a title beginning
// with "*" sends the item to the note's view, one beginning with "-" to the
// text view (the mark is not shown), and any other to the window; the other
// kinds aim every item at the note's view except those of the window.

// What every note's menu offers for the note as a whole (marked for the
// note's view in the text note's menus).
std::vector<MenuRow> NoteRows(bool textNote)
{
    // The unmarked form is the same literal read from its second character, so "*Lock Note"
    // becomes "Lock Note". Every title passed here must therefore begin with a one-character mark,
    // or it would lose its first letter outside the text note's menus.
    const auto row = [textNote](const char *marked, const char *action) {
        return MenuRow{textNote ? marked : marked + 1, action};
    };
    // The result has 8 rows for a text note's menus and 12 for the other kinds, which start with
    // Cut, Copy, Delete and a separator. It neither begins nor ends with a separator of its own in
    // the text form, and never ends with one, so the caller adds those it needs around it.
    std::vector<MenuRow> rows;
    if (!textNote)
        rows = {{"Cut", "cut"}, {"Copy", "copy"}, {"Delete", "delete"}, kSeparator};
    // Appended after the optional edit rows, so those stay on top.
    rows.insert(rows.end(), {row("*Copy Note Link", "copyNoteLink"),
                             kSeparator,
                             row("*Bring to Front", "bringToFront"),
                             row("*Bring Forward", "bringForward"),
                             row("*Send Backward", "sendBackward"),
                             row("*Send to Back", "sendToBack"),
                             kSeparator,
                             row("*Lock Note", "lockNote")});
    return rows;
}

// A note's file: opening, showing and copying it.
const std::vector<MenuRow> kFileRows = {{"Open File", "openNoteFile"},
                                        {"Show in Folder", "showInFinder"},
                                        {"Copy File Link", "copyFileLink"},
                                        {"Save a Copy\u2026", "saveNoteFile"},
                                        {"Import File", "import"},
                                        kSeparator};

// Opens the table "noteTag", which has no rows. The submenu therefore starts empty, but it is
// hooked up like the others and goes through menuNeedsUpdate each time it is about to show.
const MenuRow kNoteTagRow{"Note Tag", "", "", 0, "noteTag"};

// A recording's transport: the play item (tag 10101) is titled by what it
// does now; the link goes to the window.
const std::vector<MenuRow> kMediaRows = {{"Play", "play", "", 10101},
                                         {"Rewind", "rewind"},
                                         {"Insert Audio/Video Link", "insertVideoLink"},
                                         {"Reset Size", "revert"},
                                         {"Copy Still Image", "copyStillImage"},
                                         kSeparator};

// A picture's size: the tags are percents of its natural size, -1 fits it
// into the window.
const std::vector<MenuRow> kPictureRows = {{"Actual Size", "scalePictureNote", "", 100},
                                           {"Half Size", "scalePictureNote", "", 50},
                                           {"Quarter Size", "scalePictureNote", "", 25},
                                           {"Scale to Fit Window", "scalePictureNote", "", -1},
                                           {"Reset Size and Rotation", "revert"},
                                           {"Convert to PDF Note", "convertImageNote"},
                                           kSeparator};

// Joins the groups in the order given and puts nothing between them, so separators have to come
// from the groups. kFileRows, kMediaRows and kPictureRows end with one while NoteRows does not,
// which is why the note tag row is usually passed as {kSeparator, kNoteTagRow}. The image note's
// menu, for instance, comes to 6 + 7 + 12 + 2 = 27 rows.
std::vector<MenuRow> Rows(std::initializer_list<std::vector<MenuRow>> groups)
{
    std::vector<MenuRow> rows;
    for (const std::vector<MenuRow> &group : groups)
        rows.insert(rows.end(), group.begin(), group.end());
    return rows;
}

// The menus. Where items are made at run time the fixed ones stay: the page
// list goes above "Clear Recent Pages", the favourites before "Clear
// Favorites", the notebooks after the Window menu's last item, the tags into
// "Tags".
const std::vector<MenuTable> &Menus()
{
    // Built on the first call and kept unchanged until the program ends, so the pointers FindMenu
    // returns stay valid. A row's submenu name must match a table's name exactly; nothing checks
    // this when the list is built, and a misspelt one shows up as an empty submenu. Rows with the
    // same action need different tags wherever the receiver has to tell them apart, as with the
    // two insertLink rows, 0 and 1.
    static const std::vector<MenuTable> menus = {
        {"file", "&File",
         {{"&New Notebook\u2026", "newDocument", QKeySequence::New},
          {"New Shared Notebook\u2026", "newSharedNotebook"},
          {"&Open\u2026", "openDocument", QKeySequence::Open},
          {"Open Shared Notebook\u2026", "openSharedNotebook"},
          {"Recent Pages", "", "", 0, "recentPages"},
          {"Favorites", "", "", 0, "favorites"},
          kSeparator,
          {"&Close", "performClose", QKeySequence::Close},
          {"&Save", "saveDocument", QKeySequence::Save},
          {"Save &As\u2026", "saveDocumentAs", {QKeySequence::SaveAs, "Ctrl+Shift+S"}},
          {"Save Whole Notebook", "fullSave"},
          kSeparator,
          {"Open Backup\u2026", "openBackup"},
          {"Install Template or Archive\u2026", "installTemplate"},
          {"Export\u2026", "export"},
          {"Page Setup\u2026", "runPageLayout"},
          {"&Print\u2026", "print", QKeySequence::Print},
          {"Print PDF Note\u2026", "printPDFNote"},
          kSeparator,
          {"Sync Notebook", "syncNotebook"},
          {"Sync All Shared Notebooks", "syncAllNotebooks"},
          {"Share Notebook\u2026", "shareNotebook"},
          {"Stop Sharing Notebook\u2026", "stopSharingNotebook"},
          {"Show Shared Copy", "showMaster"},
          {"Sync Status\u2026", "syncStatus"},
          kSeparator,
          {"Clear History\u2026", "clearHistory"},
          {"Clear Caches", "clearCaches"},
          kSeparator,
          {"&Quit", "terminate", {QKeySequence::Quit, "Ctrl+Q"}}}},
        {"recentPages", "", {{"Clear Recent Pages", "clearRecentEdits"}}},
        {"favorites",
         "",
         {{"Add to Favorites", "addFavorite"},
          {"Remove from Favorites", "removeFavorite"},
          kSeparator,
          {"Clear Favorites", "clearFavorites"}}},
        {"edit", "&Edit",
         {{"&Undo", "undo", QKeySequence::Undo},
          {"&Redo", "redo", QKeySequence::Redo},
          kSeparator,
          {"Cu&t", "cut", QKeySequence::Cut, 0, nullptr, Key::Shown},
          {"&Copy", "copy", QKeySequence::Copy, 0, nullptr, Key::Shown},
          {"&Paste", "paste", QKeySequence::Paste, 0, nullptr, Key::Shown},
          {"Paste as Plain Text", "pasteAsPlainText", "Ctrl+Shift+V", 0, nullptr, Key::Shown},
          {"&Delete", "delete", QKeySequence::Delete, 0, nullptr, Key::Shown},
          {"Copy Note", "copyNote"},
          {"Delete Note", "deleteEntireNote"},
          {"Copy Notebook Link", "copyNotebookLink"},
          {"Copy Section Link", "copySectionLink"},
          {"Copy Page Link", "copyPageLink"},
          {"Copy Note Link", "copyNoteLink"},
          {"Select &All", "selectAll", QKeySequence::SelectAll, 0, nullptr, Key::Shown},
          kSeparator,
          {"&Find\u2026", "find", QKeySequence::Find},
          {"Search Notebooks", "focusFindOrPanel", "Ctrl+Alt+F"},
          {"Find Again", "findAgain"},
          {"Find on Page\u2026", "findOnPage"},
          {"Use Selection for Find", "setFindString"},
          {"Jump to Selection", "jumpToSelection"},
          {"Show Bookmarks", "showBookmarks"},
          {"Show Recent Edits", "showRecentEdits"},
          {"Show Pages by Date", "showPagesByDate"},
          {"Show Conflicts", "showConflicts"},
          {"Spelling", "", "", 0, "spelling"},
          {"Speech", "", "", 0, "speech"},
          {"Units", "", "", 0, "units"},
          kSeparator,
          {"Pr&eferences\u2026", "showPreferences", {QKeySequence::Preferences, "Ctrl+,"}}}},
        {"insert", "&Insert",
         {{"Text Note", "insertTextNote"},
          {"Link\u2026", "insertLink", "", 0},
          {"Email Link\u2026", "insertLink", "", 1},
          {"Web Page\u2026", "insertWebPage"},
          {"&Table\u2026", "newTable"},
          {"Date and Time\u2026", "insertDate", "", 0},
          {"Date and Time in Last Format", "insertDate", "", 1},
          {"List", "", "", 0, "lists"},
          {"Special Characters", "", "", 0, "specialCharacters"},
          {"Bookmark", "insertBookmark"},
          {"Check Box", "insertCheckbox"},
          {"Divider", "insertDivider"},
          {"Table of Contents", "insertTOC"},
          {"Tag", "", "", 0, "textTags"},
          kSeparator,
          {"Audio File\u2026", "insertAudio"},
          {"Video File\u2026", "insertMovie"},
          {"New Audio Recording", "recordAudioVideo", "", 0},
          {"New Video Recording", "recordAudioVideo", "", 1},
          {"Camera Snapshot\u2026", "takeSnapshot"},
          {"PDF File\u2026", "insertPDF"},
          {"Picture File\u2026", "insertPictureFile"},
          {"Text File\u2026", "insertTextFile"},
          {"File Icon\u2026", "insertFileIcon"}}},
        {"lists",
         "",
         {{"Numbered", "insertList", "", 0},
          {"Bullets", "insertList", "", 1},
          {"Dashes", "insertList", "", 2},
          {"Check Boxes", "insertList", "", 3}}},
        // The first character of an item's title is the one inserted.
        {"specialCharacters",
         "",
         {{"\u00A9  Copyright", "insertSpecialCharacter"},
          {"\u00AE  Registered", "insertSpecialCharacter"},
          {"\u2122  Trade Mark", "insertSpecialCharacter"},
          {"\u00A7  Section", "insertSpecialCharacter"},
          {"\u00B6  Paragraph", "insertSpecialCharacter"},
          {"\u2020  Dagger", "insertSpecialCharacter"},
          {"\u2022  Bullet", "insertSpecialCharacter"},
          {"\u2026  Ellipsis", "insertSpecialCharacter"},
          {"\u2013  En Dash", "insertSpecialCharacter"},
          {"\u2014  Em Dash", "insertSpecialCharacter"},
          {"\u00B0  Degree", "insertSpecialCharacter"},
          {"\u00B1  Plus or Minus", "insertSpecialCharacter"},
          {"\u00D7  Multiplication", "insertSpecialCharacter"},
          {"\u00F7  Division", "insertSpecialCharacter"},
          {"\u2190  Left Arrow", "insertSpecialCharacter"},
          {"\u2192  Right Arrow", "insertSpecialCharacter"},
          {"\u2713  Check Mark", "insertSpecialCharacter"},
          {"\u20AC  Euro", "insertSpecialCharacter"},
          {"\u00A3  Pound", "insertSpecialCharacter"}}},
        {"arrange", "&Arrange",
         {{"Bring to Front", "bringToFront"},
          {"Bring Forward", "bringForward"},
          {"Send Backward", "sendBackward"},
          {"Send to Back", "sendToBack"},
          kSeparator,
          {"Align", "", "", 0, "align"},
          kSeparator,
          {"Merge Text Zidir", "mergeTextZidir"},
          {"Convert Link to Text", "convertLinkToText"},
          {"Convert Link to Web Page", "convertLinkToWebPage"},
          {"Convert to Picture", "convertToPicture", "", 0},
          {"Convert to Picture, Keeping Zidir", "convertToPicture", "", 1},
          kSeparator,
          {"Edit in Floating Window", "editNoteInFloater"},
          {"Open File", "openNoteFile"},
          {"Import File", "import"}}},
        {"align",
         "",
         {{"Left Edges", "alignZidir", "", 0},
          {"Right Edges", "alignZidir", "", 1},
          {"Horizontal Centers", "alignZidir", "", 2},
          {"Top Edges", "alignZidir", "", 3},
          {"Bottom Edges", "alignZidir", "", 4},
          {"Vertical Centers", "alignZidir", "", 5}}},
        {"view", "&View",
         {{"Zoom &In", "zoomIn", {QKeySequence::ZoomIn, "Ctrl++"}},
          {"Zoom &Out", "zoomOut", {QKeySequence::ZoomOut, "Ctrl+-"}},
          {"Zoom", "", "", 0, "zoom"},
          kSeparator,
          {"Show Ruler", "toggleRuler"},
          {"Show Invisibles", "toggleInvisibles"},
          {"Show Page Breaks", "togglePageBreaks"},
          {"Show Text Structure", "showStructure"},
          kSeparator,
          {"Hide Toolbar", "toggleToolbar"},
          {"Customize Toolbar\u2026", "customizeToolbar"}}},
        // Tags are zooms in percent.
        {"zoom",
         "",
         {{"50%", "zoomByPercent", "", 50},
          {"75%", "zoomByPercent", "", 75},
          {"100%", "zoomByPercent", "Ctrl+0", 100},
          {"125%", "zoomByPercent", "", 125},
          {"150%", "zoomByPercent", "", 150},
          {"200%", "zoomByPercent", "", 200},
          {"300%", "zoomByPercent", "", 300},
          {"400%", "zoomByPercent", "", 400}}},
        {"spelling",
         "",
         {{"Show Spelling Panel", "showSpellingPanel", "Ctrl+:"},
          {"Check Document Now", "checkSpelling", "Ctrl+;"},
          kSeparator,
          {"Check Spelling While Typing", "toggleSpellCheck"},
          {"Correct Spelling Automatically", "toggleAutoCorrect"},
          {"Clear Good Word Marks", "clearGoodWordMarks"}}},
        {"speech", "", {{"Start Speaking", "startSpeaking"}, {"Stop Speaking", "stopSpeaking"}}},
        {"units",
         "",
         {{"Inches", "setMeasurementUnits", "", 1},
          {"Centimeters", "setMeasurementUnits", "", 5},
          {"Millimeters", "setMeasurementUnits", "", 4},
          {"Points", "setMeasurementUnits", "", 0},
          {"Picas", "setMeasurementUnits", "", 9}}},
        {"notebook", "&Notebook",
         {{"New &Section", "newSection", "Ctrl+Shift+N"},
          {"New &Page", "newPage", "Ctrl+Shift+P"},
          {"New Blank Page", "blankPage"},
          {"New Page \u2014 Global Template", "newGlobalTemplatePage"},
          {"New Page \u2014 Section Template", "newSectionTemplatePage"},
          {"&Duplicate Page", "duplicatePage", "Ctrl+D"},
          {"Save as Template\u2026", "saveAsTemplate"},
          kSeparator,
          {"Rename Page", "renamePage"},
          {"Rename Section", "renameSection"},
          {"Delete Page", "deletePage"},
          {"Delete Section", "deleteSection"},
          kSeparator,
          {"Copy Page", "copyPage"},
          {"Cut Page", "cutPage"},
          {"Copy Section", "copySection"},
          {"Cut Section", "cutSection"},
          {"Paste Page or Section", "pastePageOrSection"},
          kSeparator,
          {"Next Page", "nextPage", "Ctrl+PgDown"},
          {"Previous Page", "previousPage", "Ctrl+PgUp"},
          {"Next Section", "nextSection", "Ctrl+Shift+PgDown"},
          {"Previous Section", "previousSection", "Ctrl+Shift+PgUp"},
          // Not the standard keys: some desktops add Backspace to them, which
          // typing needs.
          {"Back", "goBack", "Alt+Left"},
          {"Forward", "goForward", "Alt+Right"},
          {"Page Picker\u2026", "pagePicker"},
          kSeparator,
          {"Indent Page", "increasePageIndent", "Ctrl+]"},
          {"Outdent Page", "decreasePageIndent", "Ctrl+["},
          {"Sort Sections by Name", "sortNotebookSections"},
          {"Sort Pages by Name", "sortSectionPages"},
          {"Update Page Names", "updatePageNames"},
          {"Lock Page", "lockPage"},
          {"Snap Zidir to Grid", "snapToGrid"},
          {"Show Title", "showTitle"},
          {"Page Background Color\u2026", "setPageBackgroundColor"},
          {"Section Color", "", "", 0, "sectionColor"},
          {"More Space Below", "insertInstantSpace", "", 1},
          {"More Space to the Right", "insertInstantSpace", "", 0},
          {"Shrink Page", "shrinkToFit"},
          {"Bring Zidir Home", "bringZidirHome"},
          {"Unlock Locked Zidir", "unlockLockedZidir"},
          {"Tags", "", "", 0, "tags"},
          kSeparator,
          {"Password Protect Notebook\u2026", "notebookPassword"},
          {"Password Protect Section\u2026", "sectionPassword"},
          kSeparator,
          {"Show or Hide Navigator", "toggleNavigator", "Ctrl+Shift+L"}}},
        // The tag items take the place of the one between the separators
        // (tags are indexes of the ordered tags); the last item removes the tag.
        {"tags",
         "",
         {{"Most Recent", "applyLastTag", "", 0},
          {"Customize Tags\u2026", "editTags", "", 0},
          kSeparator,
          {"Tags", "assignTag", "", 0},
          kSeparator,
          {"No Tag", "assignTag", "", -1}}},
        // Tagging the text being typed.
        {"textTags", "", {{"Most Recent Tag", "applyLastTag", "", 1}, {"Tag\u2026", "editTags", "", 1}}},
        // Tags are colour indexes: 0 to 7 the scheme's colours, 10 white, -2
        // a colour of the section's own.
        {"sectionColor",
         "",
         {{"Color 1", "changeSectionColor", "", 0},
          {"Color 2", "changeSectionColor", "", 1},
          {"Color 3", "changeSectionColor", "", 2},
          {"Color 4", "changeSectionColor", "", 3},
          {"Color 5", "changeSectionColor", "", 4},
          {"Color 6", "changeSectionColor", "", 5},
          {"Color 7", "changeSectionColor", "", 6},
          {"Color 8", "changeSectionColor", "", 7},
          {"White", "changeSectionColor", "", 10},
          {"Other Color\u2026", "changeSectionColor", "", -2}}},
        {"format", "F&ormat",
         // The tags are the style bits the items check for the insertion point.
         {{"&Bold", "setBold", QKeySequence::Bold, 0},
          {"&Italic", "setItalic", QKeySequence::Italic, 1},
          {"&Underline", "setUnderline", QKeySequence::Underline, 2},
          {"&Strikethrough", "setStrike", "", 3},
          kSeparator,
          {"Font Si&ze", "", "", 0, "fontSize"},
          {"Highlight", "", "", 0, "highlight"},
          {"Baseline", "", "", 0, "baseline"},
          {"Alignment", "", "", 0, "alignment"},
          {"Case", "", "", 0, "case"},
          {"List", "", "", 0, "list"},
          {"&Table", "", "", 0, "table"},
          {"Format Brush", "", "", 0, "brush"},
          kSeparator,
          {"Show &Fonts", "showFonts", "Ctrl+T"},
          {"Show &Colors", "showColors", "Ctrl+Shift+C"},
          {"Apply Default Font", "applyDefaultFont"},
          {"Sort\u2026", "sortText"},
          {"Manage Styles\u2026", "manageStyles"}}},
        // Tags step the size: 1 a standard size up, -1 down.
        {"fontSize", "", {{"&Bigger", "changeFontSize", "", 1}, {"&Smaller", "changeFontSize", "", -1}}},
        // Tags: -1 no highlight, -2 the most recent, 0 and up the highlights
        // of the preferences, which also give their titles.
        {"highlight",
         "",
         {{"No Highlight", "changeHighlight", "", -1},
          {"Most Recent Highlight", "changeHighlight", "", -2},
          kSeparator,
          {"Highlight 1", "changeHighlight", "", 0},
          {"Highlight 2", "changeHighlight", "", 1},
          {"Highlight 3", "changeHighlight", "", 2},
          {"Highlight 4", "changeHighlight", "", 3},
          {"Highlight 5", "changeHighlight", "", 4},
          {"Highlight 6", "changeHighlight", "", 5},
          {"Highlight 7", "changeHighlight", "", 6},
          {"Highlight 8", "changeHighlight", "", 7},
          kSeparator,
          {"Customize Highlights…", "customizeHighlight"}}},
        {"baseline",
         "",
         {{"Raise", "subscript", "", 1}, {"Lower", "subscript", "", -1}, {"Use Default", "subscript", "", 0}}},
        // Tags are the paragraph alignments.
        {"alignment",
         "",
         {{"Left", "align", "", 0}, {"Center", "align", "", 1}, {"Justify", "align", "", 2}, {"Right", "align", "", 3}}},
        {"case",
         "",
         {{"lower case", "setCase", "", 0},
          {"UPPER CASE", "setCase", "", 1},
          {"Title Case", "setCase", "", 2},
          {"Sentence case", "setCase", "", 3}}},
        {"list",
         "",
         {{"Remove List", "deleteList"},
          kSeparator,
          {"Indent", "changeListIndent", "", 1},
          {"Outdent", "changeListIndent", "", -1},
          kSeparator,
          {"Move to Top", "moveInList", "", 0},
          {"Move Up", "moveInList", "", 1},
          {"Move Down", "moveInList", "", 2},
          {"Move to Bottom", "moveInList", "", 3},
          kSeparator,
          {"Select List", "selectList"},
          {"Renumber", "renumber"}}},
        {"table",
         "",
         {{"Insert Rows &Above", "insertRowsAbove"},
          {"Insert Rows &Below", "insertRowsBelow"},
          {"Add Row", "newRow"},
          {"Delete Rows", "deleteRows"},
          kSeparator,
          {"Insert Columns Left", "insertColumnsLeft"},
          {"Insert Columns Right", "insertColumnsRight"},
          {"Delete Columns", "deleteColumns"},
          {"Check Bo&x Column", "checkboxColumn"},
          kSeparator,
          {"B&order", "toggleTableBorder"},
          // With Alt held, the paragraph goes after the table.
          {"Insert Paragraph Before Table", "insertBeforeTable"},
          kSeparator,
          {"Select Table", "selectTable"},
          {"Select Rows", "selectTableRows"},
          {"Select Columns", "selectTableCols"}}},
        // Tags: 0 character formatting, 1 paragraph formatting.
        {"brush",
         "",
         {{"Copy Character Formatting", "loadBrush", "", 0},
          {"Copy Paragraph Formatting", "loadBrush", "", 1},
          {"Apply Formatting", "activateBrush"}}},
        {"window", "&Window",
         {{"Mi&nimize", "performMiniaturize", "Ctrl+M"},
          {"Move to Next Notebook", "moveToNextNotebook", "Ctrl+`"},
          {"Next Window", "nextWindow"},
          {"New Floating Note", "newFloater"},
          kSeparator,
          {"Scratchpad", "selectNotebook", "", -1},
          {"Help Notebook", "showQuiloHelp", "", -2}}},
        {"help", "&Help",
         {{"Quilo Help", "showQuiloHelp"},
          {"Spelling Help", "showSpellingHelp"},
          kSeparator,
          {"Check for Updates\u2026", "checkUpdates"},
          {"Check for News\u2026", "checkNewsUpdates"},
          kSeparator,
          {"Copy Logs", "copyLogs"},
          {"Email Logs\u2026", "emailLogs"},
          {"Contact Harrowfen\u2026", "contactHarrowfen"},
          {"Visit the Harrowfen Web Site", "visitWebsite"},
          kSeparator,
          {"&About Quilo", "showAbout"}}},
        {"widget",
         "",
         {{"Scratchpad", "selectNotebook", "", -1},
          {"Help Notebook", "showQuiloHelp", "", -2},
          {"New Notebook\u2026", "newDocument"}}},
        {"page",
         "",
         {{"New Page", "newPage"},
          {"New Blank Page", "blankPage"},
          {"New Page \u2014 Global Template", "newGlobalTemplatePage"},
          {"New Page \u2014 Section Template", "newSectionTemplatePage"},
          {"Duplicate Page", "duplicatePage"},
          kSeparator,
          {"Rename Page", "renamePage"},
          {"Lock Page", "lockPage"},
          {"Snap Zidir to Grid", "snapToGrid"}}},
        {"textNote", "",
         Rows({{{"-Select All", "selectAll"}, {"-Copy Link to Bookmark", "copyBookmarkLink"}, kSeparator},
               NoteRows(true),
               {kSeparator, {"*Save as File\u2026", "saveNoteFile"}, {"*Email Text", "emailText"}, kSeparator,
                kNoteTagRow, {"Insert Tag", "", "", 0, "textTagSubmenu"}}})},
        {"floatingText", "", {{"-Select All", "selectAll"}}},
        {"picture", "",
         Rows({{{"-Save Picture\u2026", "savePicture"},
                {"Picture Size", "", "", 0, "pictureSize"},
                {"Picture Alignment", "", "", 0, "pictureAlignment"},
                kSeparator},
               NoteRows(true),
               {kSeparator, kNoteTagRow}})},
        // Tags are percents of the picture's own size, -1 fits it into the text's width.
        {"pictureSize", "",
         {{"-25%", "scalePicture", "", 25},
          {"-50%", "scalePicture", "", 50},
          {"-100%", "scalePicture", "", 100},
          {"-200%", "scalePicture", "", 200},
          {"-Fit to Width", "scalePicture", "", -1}}},
        // Tags are the picture's places on its line.
        {"pictureAlignment", "",
         {{"-Top of Line", "verticalAlign", "", 0},
          {"-Bottom of Line", "verticalAlign", "", 1},
          {"-Centered on Baseline", "verticalAlign", "", 2},
          {"-On Baseline", "verticalAlign", "", 3}}},
        {"floatingPicture", "", {{"-Select All", "selectAll"}}},
        {"drawingNote", "",
         Rows({{{"Reset Size and Rotation", "revert"}, {"Resume Pencil Drawing", "resumePencil"}, kSeparator},
               NoteRows(false),
               {kSeparator, kNoteTagRow}})},
        {"fileNote", "",
         Rows({kFileRows,
               {{"Icon Size", "", "", 0, "fileIconSize"}, {"Show Preview", "useFilePreview"}, kSeparator},
               NoteRows(false),
               {kSeparator, kNoteTagRow}})},
        // The tags are sizes in points.
        {"fileIconSize", "",
         {{"32 Points", "setSize", "", 32},
          {"48 Points", "setSize", "", 48},
          {"64 Points", "setSize", "", 64},
          {"128 Points", "setSize", "", 128},
          {"256 Points", "setSize", "", 256}}},
        {"imageNote", "", Rows({kFileRows, kPictureRows, NoteRows(false), {kSeparator, kNoteTagRow}})},
        {"linkNote", "",
         Rows({{{"Open File", "openNoteFile"},
                {"Edit Link\u2026", "editLink"},
                {"Copy Link", "copyLink"},
                {"Link Size", "", "", 0, "linkSize"},
                kSeparator},
               NoteRows(false),
               {kSeparator, kNoteTagRow}})},
        {"linkSize", "",
         {{"9 Points", "setLinkSize", "", 9},
          {"10 Points", "setLinkSize", "", 10},
          {"12 Points", "setLinkSize", "", 12},
          {"14 Points", "setLinkSize", "", 14},
          {"18 Points", "setLinkSize", "", 18},
          {"24 Points", "setLinkSize", "", 24}}},
        // Items marked "-" act on the pages (the PDF view), the others on the note.
        {"pdfNote", "",
         Rows({{{"-Copy Text", "copy"},
                kSeparator,
                {"-Next Page", "moveToNextPage"},
                {"-Previous Page", "moveToPreviousPage"},
                {"-Zoom In", "zoomIn"},
                {"-Zoom Out", "zoomOut"},
                {"-Actual Size", "setActualSize"},
                {"-Fit to Width", "autoResize"},
                {"Display", "", "", 0, "pdfDisplay"},
                {"-Show Annotations", "showAnnotations"},
                kSeparator,
                {"Size Note to Fit", "sizeToFit"},
                {"Print PDF\u2026", "printPDFNote"},
                {"Convert to Picture Note", "convertImageNote"},
                {"Convert to Text Note", "convertToTextNote"},
                kSeparator},
               kFileRows,
               NoteRows(false),
               {kSeparator, kNoteTagRow}})},
        // The tags are the display modes.
        {"pdfDisplay", "",
         {{"-Single Page", "setPdfMode", "", 0},
          {"-Single Page Continuous", "setPdfMode", "", 1},
          {"-Two Pages", "setPdfMode", "", 2},
          {"-Two Pages Continuous", "setPdfMode", "", 3}}},
        {"videoNote", "", Rows({kMediaRows, kFileRows, NoteRows(false), {kSeparator, kNoteTagRow}})},
        {"webPageNote", "", NoteRows(false)},
        {"noteTag", "", {}},
        {"textTagSubmenu", "", {}},
    };
    return menus;
}

// Compares whole names, case included, and returns null for an unknown one. FillMenu and makeMenu
// test for that; the bar's constructor does not, as it asks for a fixed set of names.
const MenuTable *FindMenu(const char *name)
{
    for (const MenuTable &menu : Menus())
        if (qstrcmp(menu.name, name) == 0)
            return &menu;
    return nullptr;
}

// Fills the menu from its rows, its submenus from theirs.
void FillMenu(NBMenuCommands &commands, QMenu &menu, const MenuTable &table)
{
    // The object name ties the finished QMenu back to its table: menuNamed searches by it, and the
    // commands can tell by it which menu they are asked to update.
    menu.setObjectName(QLatin1String(table.name));
    for (const MenuRow &row : table.items) {
        // Has to come before the test for marks, which would otherwise meet the same leading "-".
        if (qstrcmp(row.title, "-") == 0) {
            menu.addSeparator();
            continue;
        }
        // Submenu rows leave the loop before the marks are read, so a "*" or "-" in front of a
        // submenu's title would be displayed. The items inside carry their own marks, as in
        // "pictureSize".
        if (row.submenu) {
            QMenu *submenu = menu.addMenu(QString::fromUtf8(row.title));
            // The recursion ends at tables without submenu rows, so tables must not lead back to
            // one another. A name without a table leaves the submenu empty.
            if (const MenuTable *rows = FindMenu(row.submenu))
                FillMenu(commands, *submenu, *rows);
            // Each submenu is hooked up on its own because aboutToShow is sent per menu, and the
            // handler of the parent skips items that have a submenu. The menu passed in is left to
            // the caller to hook up; doing it here too would connect it twice.
            NBMenuBar::hookUpMenu(commands, *submenu);
            continue;
        }
        // Decoded before the mark is looked at, so that the mark is one QChar and removing one
        // character is enough.
        QString title = QString::fromUtf8(row.title);
        QString aim;
        // "*Lock Note" becomes the title "Lock Note" with the aim "note", and "-25%" becomes "25%"
        // with the aim "text". The length test leaves a title of a single character as it is. The
        // aim is just a label on the item: it still runs at the commands until setTarget gives it
        // an object.
        if (title.size() > 1 && (title.front() == u'*' || title.front() == u'-')) {
            aim = title.front() == u'*' ? QStringLiteral("note") : QStringLiteral("text");
            title.remove(0, 1);
        }
        // The menu is the item's parent, so the item is deleted with it. Being its child does not
        // make it appear there; that takes the addAction() at the end of the loop.
        QAction *item = NBMenuBar::makeItem(commands, title, QLatin1String(row.action), row.tag, &menu);
        if (!aim.isEmpty())
            item->setProperty(kAimProperty, aim);
        // The shortcut is left untouched when there are no keys.
        if (const QList<QKeySequence> keys = row.key.sequences(); !keys.isEmpty()) {
            item->setShortcuts(keys);
            // With Qt::WindowShortcut the key fires from anywhere in the window. With
            // Qt::WidgetShortcut it fires only while a widget holding the action has the focus,
            // here the menu itself, so the key is displayed while the keystroke goes on to the
            // focused view.
            item->setShortcutContext(row.keyKind == Key::Window ? Qt::WindowShortcut : Qt::WidgetShortcut);
        }
        menu.addAction(item);
    }
}

// An item runs at its target when it is aimed at one, else at the commands.
bool Validate(NBMenuCommands &commands, QAction &item)
{
    // Both ways get the same name and item, and the answer decides whether the item is enabled in
    // an open menu and whether a trigger goes through. The target alone is asked when there is
    // one; its refusal is not passed on to the commands.
    const QString action = NBMenuBar::actionName(item);
    if (NBMenuTarget *aimed = NBMenuBar::target(item))
        return aimed->validateMenuItem(action, &item);
    return commands.validateMenuItem(action, &item);
}

// Visits the items depth first in menu order, submenus in place. The item that opens a submenu is
// not visited itself, nor are separators. The visit cannot stop the walk, so a caller looking for
// one item has to ignore the rest, as item() does.
void ForEachItem(const QMenu &menu, const std::function<void(QAction &)> &visit)
{
    for (QAction *item : menu.actions()) {
        if (QMenu *submenu = item->menu())
            ForEachItem(*submenu, visit);
        else if (!item->isSeparator())
            visit(*item);
    }
}

} // namespace

NBMenuBar::NBMenuBar(std::unique_ptr<NBMenuCommands> commands, QWidget *parent)
    : QMenuBar(parent), m_commands(std::move(commands))
{
    // Keeps the bar a widget inside the window instead of handing it to the platform's own menu
    // bar. The focus handling below depends on the bar itself being able to take the focus.
    setNativeMenuBar(false);
    // The order here is the order on the bar, left to right. Each name needs a table with a title,
    // since the result of FindMenu is used without a test. The remaining tables are reached
    // through submenu rows or makeMenu.
    for (const char *name : {"file", "edit", "insert", "view", "notebook", "arrange", "format", "window", "help"}) {
        const MenuTable *table = FindMenu(name);
        QMenu *menu = addMenu(QString::fromUtf8(table->title));
        FillMenu(*m_commands, *menu, *table);
        // FillMenu has hooked up the submenus but not the top menu, so that is done here, once.
        hookUpMenu(*m_commands, *menu);
    }
    // focusChanged reports for the whole application, so the handler keeps only moves onto this
    // bar from a widget of the same window. A popup menu is a window of its own, which is how
    // focus returning from one is told apart. Naming this as the context ends the connection with
    // the bar.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        // Focus coming back from one of the bar's own menus keeps the widget it
        // was taken from.
        if (now == this && old && old->window() == window())
            m_keysTakenFrom = old;
    });
}

// Members are destroyed before the QObject base deletes its children, so without this the menus
// would for a moment outlive m_commands. Only direct children are listed: a submenu belongs to its
// menu and goes with it, and a recursive list would delete it a second time.
NBMenuBar::~NBMenuBar()
{
    // The menus go before the commands their items point to.
    qDeleteAll(findChildren<QMenu *>(Qt::FindDirectChildrenOnly));
}

// The widget a command should act on. While the keyboard is in the menu bar the window's focus
// widget is the bar, so the widget it took the focus from is given instead; otherwise a command
// chosen by keyboard would miss the text or note being worked on. The result is null when nothing
// in the window has had the focus, and the bar itself when it has no widget on record.
QWidget *NBMenuBar::commandFocus(const QWidget &window)
{
    QWidget *focus = window.focusWidget();
    if (const auto *bar = qobject_cast<const NBMenuBar *>(focus); bar && bar->m_keysTakenFrom)
        return bar->m_keysTakenFrom;
    return focus;
}

// Makes a fresh menu on each call, for example "linkNote" for a link's context menu, and returns
// null for an unknown name. The parent owns the menu; with a null parent the caller has to delete
// it. The commands are held by reference and must outlive it.
QMenu *NBMenuBar::makeMenu(NBMenuCommands &commands, const QString &name, QWidget *parent)
{
    const MenuTable *table = FindMenu(name.toLatin1().constData());
    if (!table)
        return nullptr;
    auto *menu = new QMenu(parent);
    FillMenu(commands, *menu, *table);
    hookUpMenu(commands, *menu);
    return menu;
}

// Gives the first item with this action in bar order, or null. Where several items share an action
// the later ones cannot be reached this way: as the tables stand, "showQuiloHelp" gives the Window
// menu's item with tag -2, not the Help menu's. Context menus are not searched.
QAction *NBMenuBar::item(const QString &action) const
{
    QAction *found = nullptr;
    for (QAction *top : actions()) {
        // Once something is found the remaining menus are skipped, while the test inside the visit
        // keeps later matches in the same menu from replacing the first.
        if (QMenu *menu = top->menu(); menu && !found)
            ForEachItem(*menu, [&](QAction &item) {
                if (!found && actionName(item) == action)
                    found = &item;
            });
    }
    return found;
}

// Searches the bar's menus at any depth by the table name, so "recentPages" is found although it
// sits inside "file". Titles play no part.
QMenu *NBMenuBar::menuNamed(const QString &name) const
{
    for (QMenu *menu : findChildren<QMenu *>())
        if (menu->objectName() == name)
            return menu;
    return nullptr;
}

QString NBMenuBar::actionName(const QAction &item)
{
    return item.data().toString();
}

// An item without the property reads as 0, the same as one whose tag is 0.
int64_t NBMenuBar::tag(const QAction &item)
{
    return item.property(kTagProperty).toLongLong();
}

void NBMenuBar::setTag(QAction &item, int64_t tag)
{
    // The cast picks the type QVariant has a constructor for; int64_t is plain long on some
    // platforms, where the conversion would be ambiguous.
    item.setProperty(kTagProperty, qlonglong(tag));
}

QString NBMenuBar::aim(const QAction &item)
{
    return item.property(kAimProperty).toString();
}

// Passing null stores an invalid QVariant, which removes the property, and the item runs at the
// commands again. The item does not own its target.
void NBMenuBar::setTarget(QAction &item, QObject *target)
{
    item.setProperty(kTargetProperty, target ? QVariant::fromValue(QPointer<QObject>(target)) : QVariant());
}

// Gives null in three cases: no target was set, the target has been destroyed, or the object is
// not an NBMenuTarget. The cast goes sideways from QObject to the interface, so it has to be a
// dynamic_cast. Callers take null to mean the commands.
NBMenuTarget *NBMenuBar::target(const QAction &item)
{
    return dynamic_cast<NBMenuTarget *>(item.property(kTargetProperty).value<QPointer<QObject>>().data());
}

// Also meant for items made at run time: they get the same data, tag and trigger as those from the
// tables, but no aim, target or key. The item is not added to a menu here. The commands are
// captured by reference and must outlive it.
QAction *NBMenuBar::makeItem(NBMenuCommands &commands, const QString &title, const QString &action, int64_t tag,
                             QObject *parent)
{
    auto *item = new QAction(title, parent);
    item->setData(action);
    setTag(*item, tag);
    // The item is also the context object, so the connection ends with it and the captured pointer
    // cannot be used after its deletion.
    QObject::connect(item, &QAction::triggered, item, [&commands, item] {
        // The name and target are read up front, since validation and the action receive the item
        // itself and could change it.
        const QString name = actionName(*item);
        NBMenuTarget *aimed = target(*item);
        // Needed although open menus disable what does not apply: a shortcut fires without its
        // menu having been shown, and hiding a menu enables its items again. This check is what
        // stops a command that does not apply at that moment.
        if (!Validate(commands, *item))
            return;
        if (aimed)
            aimed->performAction(name, item);
        else
            commands.performMenuAction(name, item);
    });
    return item;
}

// To be called once per menu, as a second call would update and validate it twice on every
// opening. It covers the menu's own items only; FillMenu calls it for each submenu.
void NBMenuBar::hookUpMenu(NBMenuCommands &commands, QMenu &menu)
{
    QObject::connect(&menu, &QMenu::aboutToShow, &menu, [&commands, &menu] {
        // Comes before the loop because the commands may add, remove or retitle items here, and
        // actions() must then return the new list for validation.
        commands.menuNeedsUpdate(menu);
        // Separators and items that open a submenu are skipped, so a submenu can be opened even
        // when nothing in it applies; its own items are validated when it shows.
        for (QAction *item : menu.actions())
            if (!item->isSeparator() && !item->menu())
                item->setEnabled(Validate(commands, *item));
    });
    // Qt ignores the shortcut of a disabled action. An item that was disabled when the menu last
    // opened would keep its key dead after the situation had changed, so everything is enabled on
    // closing and the trigger's own check decides.
    QObject::connect(&menu, &QMenu::aboutToHide, &menu, [&menu] {
        for (QAction *item : menu.actions())
            item->setEnabled(true);
    });
}
