#pragma once

#include "Model/NBEngineHost.h"
#include "Model/NBHostViews.h"
#include "Model/NBLumaretDocument.h"
#include "Model/NBTextNote.h"
#include "Model/NBTitleNote.h"
#include "Views/NBNoteTextView.h"
#include "Views/NBTextNoteView.h"
#include "Views/NBTextViewPlaces.h"
#include "Views/NBTitleNoteView.h"
#include "host/engineState.h"
#include "host/lumaret.h"
#include "lumx/lumxKeys.h"

// The page canvas of the fixture Base with the real views of text and title
// zidir on the application's engine host, the engine started for each test.
template <class Base>
class WithTextNoteViews : public Base
{
protected:
    void SetUp() override
    {
        SetLumaretHost(&host);
        SetHostViews(&places);
        if (!g_documentKeyDecoder)
            CreateLumaretXmlDecoder();
        ASSERT_TRUE(FinitLumaret());
        Base::SetUp();
        this->maker.custom = [](const std::shared_ptr<NBNote> &note) -> NBNoteView * {
            if (note->noteType() == kNoteTypeTitle)
                return NBTitleNoteView::create(note, QPointF());
            if (note->noteType() == kNoteTypeText)
                return NBTextNoteView::create(note, QPointF());
            return new BoxNoteView(note);
        };
    }
    void TearDown() override
    {
        Base::TearDown();
        // The documents go before the engine stops.
        const std::vector<std::shared_ptr<NBElement>> pages =
            this->section ? this->section->children() : std::vector<std::shared_ptr<NBElement>>();
        for (const std::shared_ptr<NBElement> &shown : pages) {
            for (const std::shared_ptr<NBElement> &child : shown->children()) {
                if (auto *text = dynamic_cast<NBTextNote *>(child.get()))
                    text->setDocument(nullptr);
            }
        }
        QuitLumaret();
        ResetEngineStateForTests();
        SetHostViews(nullptr);
        SetLumaretHost(nullptr);
    }

    // A text note on the page with the text; a width of 0 makes it a new note.
    std::shared_ptr<NBTextNote> addTextNote(const QRectF &frame, const QString &text = QStringLiteral(""))
    {
        auto note = std::static_pointer_cast<NBTextNote>(this->addNote(this->page, frame, kNoteTypeText));
        note->setLumx(NBTextNote::lumxFromString(text).value_or(QString()));
        return note;
    }
    // Shows the page anew, every view made again.
    void reloadPage()
    {
        this->page->setForceReload(true);
        this->pageView->setPage(this->page);
    }
    NBTextNoteView *viewOf(const std::shared_ptr<NBNote> &note) const
    {
        return qobject_cast<NBTextNoteView *>(this->pageView->noteView(note.get()));
    }
    static NBLumaretDocument &documentOf(const std::shared_ptr<NBNote> &note)
    {
        return *static_cast<NBTextNote *>(note.get())->document();
    }

    NBEngineHost host;
    NBTextViewPlaces places;
};
