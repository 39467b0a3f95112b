#pragma once

#include "Model/NBWebNote.h"
#include "Views/NBWebNoteView.h"
#include "Views/NBWebView.h"

#include "PageViewFixture.h"
#include "SystemBeep.h"
#include "Workspace.h"

#include <QUrl>

// Web notes on a page shown in its active window, in the views the
// application makes; what would open in the browser is recorded, beeps are
// counted.
class WebNoteOnPageTest : public FocusedPageViewTest
{
protected:
    void SetUp() override
    {
        FocusedPageViewTest::SetUp();
        SetNoteViewMaker(nullptr);
        TestPreferences().setDefaultSize(QSizeF(0, 0), kNoteTypeWeb);
        platform::SetBeepHandler([this] { ++beeps; });
        platform::SetDesktopOpener([this](const QUrl &url) {
            opened.append(url);
            return true;
        });
    }
    void TearDown() override
    {
        platform::SetDesktopOpener(nullptr);
        platform::SetBeepHandler(nullptr);
        FocusedPageViewTest::TearDown();
    }
    std::shared_ptr<NBWebNote> addWeb(const QString &address, const QRectF &frame = QRectF(40, 40, 420, 320))
    {
        auto note = std::dynamic_pointer_cast<NBWebNote>(page->createNote(QString(), kNoteTypeWeb));
        note->setUrl(address);
        note->setFrame(frame);
        return note;
    }
    // Shows the page and answers the note's view.
    NBWebNoteView *show(const std::shared_ptr<NBWebNote> &note)
    {
        showFocused(page);
        return viewOf(note);
    }
    NBWebNoteView *viewOf(const std::shared_ptr<NBWebNote> &note) const
    {
        return qobject_cast<NBWebNoteView *>(pageView->noteView(note.get()));
    }

    int beeps = 0;
    QList<QUrl> opened;
};
