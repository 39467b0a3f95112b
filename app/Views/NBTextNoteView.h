#pragma once

#include "DialogControllers/NBSaveNoteFormatVC.h"
#include "Views/NBNoteView.h"

#include "BWColor.h"

#include <QFont>

#include <QPointer>
#include <QString>

#include <cstdint>
#include <optional>
#include <utility>

class LBDocument;
class LBPaneEditor;
class NBLumaretDocument;
class NBLumaretView;
class NBPageView;
class NBTextNote;
struct LumaretDoc;
struct Pane;

// The view of a text note (and, through the title view, of a title): an
// NBLumaretView on its own pane of the note's engine document. A new note
// takes its width from its text and the room left on the page; the note's
// height follows its text; a note made to widen while its one line is typed
// does so up to the visible right edge; the note's tag colours and the page's
// grid line height apply to the text. Main thread only.
class NBTextNoteView : public NBNoteView
{
    Q_OBJECT

public:
    // The formats a note's text is saved in as a file, in the order the save
    // panel offers them: native package, native single XML, plain text, RTF,
    // RTF with attachments, web page.
    struct SaveFormat
    {
        const char *extension;
        const char *name;
    };
    static const SaveFormat kSaveFormats[6];
    // The format offered first: the last one chosen, plain text at start.
    static int32_t lastSaveFormat();
    // The file a name typed in the save panel makes, and its format: a name
    // with the extension of an offered format takes that format; any other
    // loses its extension for the selected format's.
    static std::pair<QString, int32_t> enforceSaveFormat(const QString &path, int32_t selected);
    // The formats as the save panel offers them.
    static NBSaveFormatRows saveFormatRows();

    // The view of a text note, its text view set up on a pane of the note's
    // document; null without a document. A new note (width 0) at the
    // position (its own origin for (0, 0)) takes its width by the rule of
    // new zidir.
    static NBTextNoteView *create(const std::shared_ptr<NBNote> &note, QPointF position);
    ~NBTextNoteView() override;

    NBTextNote *textNote() const;
    NBLumaretView *textView() const { return m_textView; }
    // The inner view's frame in the view's page points.
    QRectF subviewFrame() const;
    // The base frame rule, then the height follows the text.
    void setNoteFrame(const QRectF &frame) override;
    QSizeF minimumSize() const override { return QSizeF(32, 10); }

    QWidget *innerView() const override;
    void becomeFirstResponder(int32_t mode) override;
    void ensureSelectionVisible() override;
    void enable(bool enabled) override;
    void blinkInsertionPoint() override;
    bool blockBlink() const override;
    // The engine's idle step for the note's document (NBTextNoteView_Idle.cpp).
    void idleEdit() override;
    bool find(const QString &text, bool fromStart, bool ignoreCase) override;
    std::optional<std::pair<int32_t, int32_t>> rangeOfBookmark(const QString &name) const override;
    void setSelectedRange(int32_t start, int32_t length) override;
    // The text is drawn as printed: no marks, no selection, every line the
    // area asked for holds.
    void setPrinting();
    void showFindResults(int32_t start, int32_t length) override;
    // A picture of the text under the page point becomes the one a pinch scales.
    bool isImageUnderPoint(QPointF point) const override;
    void magnifyBy(double factor) override;

    // Typing into the note from outside its text view.
    void insertText(const QString &text) override;
    void pasteLink(const QString &url, const QString &name) override;
    void clearFindResults() override;
    void usePageView(NBPageView &pageView) override;
    // The note's default font and colour: the given ones, or the preferences'.
    void changeTextFont(const std::optional<QFont> &font);
    void changeTextColor(const std::optional<BWColor> &color);
    void changeTextFont() override { changeTextFont(std::nullopt); }
    void changeTextColor() override { changeTextColor(std::nullopt); }

    // The insert commands of the text. Each opens its sheet on the current
    // window (the date at once unless asked), and the sheet's end inserts at
    // the selection: a link (e-mail link) that edits the link the selection
    // starts in or names the selected text, the date text, a table. On an
    // empty line a table is asked for; elsewhere newTable converts between
    // text and table.
    void insertLink(bool email);
    void insertDate(bool ask);
    void newTable();
    bool newTableAsks() const;
    // Makes the link action of links in text open the link sheets.
    static void installLinkDialogs();

    bool autoExpand() const { return m_autoExpand; }
    void setAutoExpand(bool autoExpand) override { m_autoExpand = autoExpand; }
    // After every edit of the note's text.
    virtual void textChanged(bool suppressExpand);
    // The engine laid the full-height pane out again.
    virtual void documentHeightChanged();
    // The note's height becomes its text's.
    virtual void resizeNote();
    void autoExpandView();
    // A widening note takes all the room to the page's visible right edge at
    // once and stops widening, so that an object inserted has room.
    void endAutoExpandForInsert();
    void enforceTagColors(bool force);
    void enforceLineHeight(bool relayout);
    // The text view gave up the focus: the word count is refreshed and the
    // note's changes are saved.
    virtual void didResignFirstResponder();

    // Writes the note's text as a file; the extension chooses the format.
    // Errors come back as their reason.
    bool saveTextToFile(const QString &path, QString *error);
    // Asks for a place, a name and a format, then saves; errors are shown.
    void saveNoteFile() override;
    // The e-mail of the note's text: subject, its first line, then the text;
    // none for an empty note.
    std::optional<QString> emailUrl();
    void emailText();

    // Context menu (NBTextNoteView_Menus.cpp): the text view's menu, the note
    // selected first unless it is locked; none while the progress window of
    // long file work shows.
    QMenu *menuForEvent(QContextMenuEvent *event) override;
    // Saving the text as a file and e-mailing it are always offered.
    bool validateMenuItem(const QString &action, QAction *item) override;
    void performAction(const QString &action, QAction *item) override;

    // The document the text view shows, and its engine record; none once
    // it closed (an undo makes the note's text anew).
    NBLumaretDocument *noteDocument() const;
    LumaretDoc *engineDocument() const;
    // The pane that shows the text view, and its editor; null when none does.
    Pane *textPane() const;
    LBPaneEditor *textEditor() const;

protected:
    explicit NBTextNoteView(const std::shared_ptr<NBNote> &note);
    // Gives the view its text view on a new pane of the document, and a new
    // note its frame; false when the text view cannot be made.
    bool setUp(NBLumaretDocument &document, QPointF position);
    // The page x a widening note's right edge may reach.
    double expandLimit() const;
    // The text view's frame inside the view, in page points.
    virtual QRectF textViewFrame() const { return subviewFrame(); }
    // Places the text view for the note's frame and the zoom.
    void placeTextView();
    // Once on the page: the text is laid out in full and the height set.
    virtual void install(NBPageView &pageView);
    // Applies a frame through the page view (the one path for frame changes).
    void applyFrame(const QRectF &frame);

    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Frees the text view's pane and, when no pane is left, the document.
    void releaseLumaretDocument();
    void observePage(NBPageView &pageView);
    int32_t forcedLineHeight() const;
    // The title of a web page of the text: its page's name.
    QString pageTitle();

    NBLumaretView *m_textView = nullptr;
    QPointer<NBPageView> m_installedIn;
    double m_layoutWidth = 0;
    // The picture a pinch scales, found by isImageUnderPoint.
    mutable int32_t m_zoomingPicture = -1;
    bool m_autoExpand = false;
    bool m_resizingNote = false;
    bool m_expanding = false;
    bool m_tagColorsSet = false;
};

// Whether the document's main text is empty: at most its final paragraph mark.
bool MainTextIsEmpty(LumaretDoc *document);
