#pragma once

#include "LBDraftView.h"
#include "LBViewService.h"
#include "Views/NBMenuBar.h"
#include "bwKolor.h"

#include <QList>

#include <optional>
#include <utility>
#include <vector>

class NBNotebook;
class NBPageView;
class NBTag;
class NBTextNote;
class NBTextNoteView;
struct PictureEntry;

// The text view of a text or title note: the engine's text view on one pane
// of the note's document, living inside the note's view on the page. It is
// its own view service (undo goes to the notebook's stack), draws at the page
// view's scale, leaves scrolling to the page, activates the document while
// it has the focus, and when it loses the focus saves the note's text, or
// deletes a new note that was left empty. Main thread only.
class NBLumaretView : public LBDraftView, public LBViewService, public NBMenuTarget
{
    Q_OBJECT

public:
    explicit NBLumaretView(QWidget *parent = nullptr);
    ~NBLumaretView() override;

    // The note of the document shown; null without a document.
    NBTextNote *note() const;
    // The note view that holds this view; null elsewhere (a floating window).
    NBTextNoteView *noteView() const;
    // The page view that holds the note view; null elsewhere.
    NBPageView *pageView() const;
    bool blockBlink() const { return m_blockBlink; }
    // Whether the Tab key ended the last editing (it leaves a title).
    bool tabEndedEditing() const { return m_tabEndedEditing; }

    // The text's own commands (NBNoteTextView_Actions.cpp), which the menus
    // send here while the view has the focus: whether the view answers the
    // command at all, then validateMenuItem and performAction.
    static bool answers(const QString &action);
    // The colour and font panels for the selected text.
    void showColors();
    void showFonts();
    // Every run of the whole text one standard size bigger or smaller.
    void bumpFontSize(bool up);
    // Toggles a character switch ("bold", "italic", "strike") or the underline ("under").
    void toggleStyle(const QString &key);
    // The toolbar's character-format control: segments 1 to 6 switch bold,
    // italic, underline, strike, outline and shadow; any other makes the text
    // plain and deselects segment 0.
    void setCharFormat(const QList<QAction *> &segments, qsizetype segment);
    // Shows invisible marks as the preference says (never in the help
    // notebook); run once the view has its pane and whenever the window's
    // command turns them on or off.
    void toggleMarks();
    // Whether the text and its page may take a highlight now.
    bool canSetHighlightColor() const;
    // The selection's highlight (kNoKolor or a colour not fully opaque
    // removes it); the selection then collapses to its end.
    void setHighlightColor(Kolor kolor);
    // Writes the tag into the text as a tag knot: in place of the selection
    // (overwrite), else after it; the tag becomes the last one used.
    void insertTagCore(const NBTag &tag, bool overwrite);

    // The text is drawn at its note view's scale (the page's on the page), a
    // point a pixel at zoom 1.
    double pointScale() const override;
    // Only a new width lays the lines out anew: the note's height follows them.
    bool shouldTrashOnResize() const override;

    // Writes a copy of the selected picture to the path (its own bytes, else
    // its image in the format of the path's extension) and shows it in its
    // folder; a failure is told in an alert. Answers whether it was written.
    bool savePictureTo(const QString &path);

    // The menus of a right click into the text have their items aimed
    // (NBTextNoteView_Menus.cpp): those marked for the note at the note's
    // view, those marked for the text and the tag insertions at this view,
    // the others at the window.
    void retargetTextContextMenu(QMenu &menu);
    // The items aimed at the text view.
    bool validateMenuItem(const QString &action, QAction *item) override;
    void performAction(const QString &action, QAction *item) override;
    // What startSpeaking says: the selected text widened to whole words (at a
    // caret, the word there), followed by one space; empty without text.
    QString speechText() const;
    void startSpeaking();
    // The Spelling menu's commands: the spelling panel, the check for the
    // next misspelt word, and removing the marks on the selected word.
    static bool isSpellingAction(const QString &action);

    // LBViewService. Text and pictures in a note on the page take the
    // application's menus of text notes and of pictures; in a floating
    // window, their floating variants.
    QMenu *pageContextMenu() override { return nullptr; }
    QMenu *paragraphContextMenu() override { return nullptr; }
    QMenu *pictureContextMenu() override;
    QMenu *textContextMenu() override;
    uint32_t newUndoID() override;
    BWUndoManager *undoManager() override;
    // Spelling goes to the document.
    void clearGoodWordMarks(const QString &word) override;
    void clearSpellingError() override;
    void correctWord(const QString &word) override;
    void rememberWord(const QString &word) override;
    bool spellingErrorAt(int32_t cp) override;
    void plain() override;
    void selectAll() override;
    bool dragAndDrop() override { return true; }
    bool useStandardKeys() override;
    double verticalRulerWidth() override { return 0; }
    bool mayRespond() override;
    double dragZoomForView(LBDraftView *) override;
    void setBlockBlink(bool block) override { m_blockBlink = block; }

    // The bookmark the selection starts in, as its index.
    std::optional<uint32_t> bookmarkAtSelection() const;
    // The internal link to the bookmark of this note and the name it shows;
    // none when the note has no link.
    std::optional<std::pair<QString, QString>> bookmarkLink(uint32_t index) const;

protected:
    // Spelling corrections are offered only in a note's own text, not in a floater.
    void modifyTextMenu(QMenu &menu, const DocRange &wordRange, Pane *pane, bool spellError) override;
    void modifyPictureMenu(QMenu &menu, const DocRange &wordRange, Pane *pane) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool validateSpellingItem(const QString &action, QAction *item);
    void performSpellingAction(const QString &action);
    QString selectedWord() const;
    struct TextState;
    struct TextCommand;
    static const std::vector<TextCommand> &textCommands();
    static const TextCommand *textCommand(const QString &action);
    TextState textState();
    // Empties the property cache and tells the panels and toolbars at once.
    void releaseAndPost(const QString &name);
    void endAutoExpandForInsert();
    // The item's check mark from the selection's character switch.
    bool checkStyle(const QString &key, QAction *item);
    void applyDefaultFont();
    void changeFontSize(int32_t step);
    void align(int32_t alignment);
    bool decideHighlight(QAction *item);
    void changeHighlight(int64_t tag);
    void changeFont(const QFont &font);
    void changeColor(const QColor &color);
    // Captures the selection's formatting as the format brush (tag as in
    // LBPaneEditor::loadBrush), disarmed.
    void loadBrush(int64_t tag);
    // Paints the captured brush onto the selection and disarms it.
    void activateBrush();
    void insertList(int64_t tag);
    // The tag at the item's index among the ordered tags; a beep for none.
    void insertTag(int64_t index, bool overwrite);
    // A paragraph before the table at the selection, after it with Alt held.
    void insertBeforeTable();
    void insertSpecialCharacter(const QString &title);
    // The whole text laid out again with its knots shown as raw marks, or
    // back to normal; showing them shows the invisible marks too.
    void showStructure();
    // The selection's first paragraph becomes the string to find.
    void setFindString();
    void copyBookmarkLink();
    static bool DecideNewTable(QAction *item, const TextState &state);
    bool tableHasBorder();
    // One linked line per bookmark of the note, or an alert when it has none.
    void insertTOC();
    // The picture-table entry of the selected picture when it holds an image.
    PictureEntry *selectedPictureEntry() const;
    // Asks where the copy of the selected picture goes, then saves it there.
    void savePicture();
    // Scales the selected picture: a percentage, or fitted for a negative tag.
    void scalePicture(int64_t tag);
    // The selected picture's format key set to the value, the panels told.
    void setPictureFormat(const QString &key, const QVariant &value);
    // The check marks of the picture's size and alignment items, none when
    // disabled; answer whether they are enabled.
    bool checkPictureScale(QAction *item, bool enabled);
    bool checkPictureAlignment(QAction *item, bool enabled);
    void toggleTableBorder();
    // Whether the general pasteboard holds what may be pasted into text with the mask.
    static bool CanPaste(uint32_t mask);

    NBNotebook *notebook() const;
    void becomeFirstResponder();
    void resignFirstResponder();
    // Deletes the note when its main text is empty and nothing keeps it;
    // answers whether it did.
    bool deleteIfEmpty();
    // The application's menu for text or pictures, its floating variant in a
    // floater pane; on the page the panels are told to follow the text.
    QMenu *noteMenu(QMenu *onPage, QMenu *floating);

    // Whether the format brush was armed when the view last took the focus:
    // losing it arms the brush again for the next text.
    bool m_brushWasActive = false;
    bool m_blockBlink = false;
    bool m_tabEndedEditing = false;
    bool m_widthChanged = false;
};
