#pragma once

#include "PageViewFixture.h"
#include "TextNoteViewFixture.h"

#include "BWUndoManager.h"
#include "LBPaneEditor.h"
#include "Model/NBUndo.h"
#include "OtherSources/engineClipboard.h"
#include "Views/NBFormatBrush.h"
#include "Views/NBMenuBar.h"
#include "document/LumaretDoc.h"
#include "host/LumaretObject.h"
#include "host/engineState.h"
#include "knots/knot.h"
#include "lumx/lumxPictureFiles.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QImage>

#include <memory>
#include <vector>

namespace NBNoteTextViewActionsTests {

// The commands of a note's text, sent to its text view as the menus send them.
class TextActionsTest : public WithTextNoteViews<FocusedPageViewTest>
{
protected:
    void SetUp() override
    {
        WithTextNoteViews<FocusedPageViewTest>::SetUp();
        InstallEngineClipboard();
    }
    void TearDown() override
    {
        g_capturedBrush.reset();
        g_brushArmed = false;
        WithTextNoteViews<FocusedPageViewTest>::TearDown();
    }
    // A note on the page with the text, its text view focused.
    std::shared_ptr<NBTextNote> focusedNote(const QString &text, const QRectF &frame = {40, 160, 300, 0})
    {
        const auto note = addTextNote(frame, text);
        reloadPage();
        focus(note);
        return note;
    }
    void focus(const std::shared_ptr<NBNote> &note)
    {
        viewOf(note)->textView()->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
    }
    NBLumaretView &textOf(const std::shared_ptr<NBNote> &note) { return *viewOf(note)->textView(); }
    LBPaneEditor &editorOf(const std::shared_ptr<NBNote> &note) { return *textOf(note).editor(); }
    // The first cp of the note's main text.
    static int32_t bodyStart(const std::shared_ptr<NBNote> &note)
    {
        return KnotLimitCp(documentOf(note).lumaretDoc(), 0);
    }
    static QString plainText(const std::shared_ptr<NBNote> &note)
    {
        return static_cast<NBTextNote *>(note.get())->plainTextString();
    }
    QAction *item(const QString &action, int64_t tag = 0)
    {
        auto made = std::make_unique<QAction>(action);
        made->setData(action);
        NBMenuBar::setTag(*made, tag);
        m_items.push_back(std::move(made));
        return m_items.back().get();
    }
    bool enabled(const std::shared_ptr<NBNote> &note, const QString &action, int64_t tag = 0)
    {
        return textOf(note).validateMenuItem(action, item(action, tag));
    }
    // Runs the command as a menu does: only when it is enabled.
    bool run(const std::shared_ptr<NBNote> &note, const QString &action, int64_t tag = 0)
    {
        QAction *sender = item(action, tag);
        if (!textOf(note).validateMenuItem(action, sender))
            return false;
        textOf(note).performAction(action, sender);
        return true;
    }
    // Undoes a step; the note's text is shown anew, as the page does after an undo.
    void undo()
    {
        ASSERT_TRUE(UndoEdit(*notebook));
        reloadPage();
    }
    // The name of the step an undo takes back.
    QString undoTitle()
    {
        QString title;
        notebook->undoManager()->validateState(true, &title);
        return title.remove(QStringLiteral("Undo "));
    }
    // Inserts a picture at the end of the note's text and selects it.
    void insertPicture(const std::shared_ptr<NBNote> &note)
    {
        QImage image(40, 20, QImage::Format_ARGB32);
        image.fill(Qt::blue);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        LumaretImage *picture = NewImageFromData(png, QStringLiteral("png"));
        LBPaneEditor &editor = editorOf(note);
        editor.setSelection(documentOf(note).userLength() - 1, 0);
        editor.addAndInsertPicture(picture);
        ReleaseObject(picture);
        editor.setSelection(documentOf(note).userLength() - 2, 1);
    }

    std::vector<std::unique_ptr<QAction>> m_items;
};

} // namespace NBNoteTextViewActionsTests
