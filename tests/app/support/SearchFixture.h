/*
 * Builds small notebooks in a manager and fills them with text and link notes for searches to run
 * over. A test usually calls notebookNamed, takes a page with firstPage and hands it to addText or
 * addLink. The helpers check with EXPECT, so a step that fails is recorded while the test runs on,
 * and the caller may get a null pointer.
 */
#pragma once

#include "ManagerFixture.h"
#include "Model/NBLinkNote.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Model/NBTextNote.h"
#include "TextTyping.h"
#include "find/find.h"

#include <functional>

// Notebooks open in a manager of their own, with the text engine started,
// and the notes that searches look through.
class SearchTest : public ManagerTest
{
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        ASSERT_TRUE(engine.started);
    }
    void TearDown() override
    {
        ForgetFindString();
        ManagerTest::TearDown();
    }

    // A notebook named so, with its first section and page.
    std::shared_ptr<NBNotebook> notebookNamed(const QString &name)
    {
        std::shared_ptr<NBNotebook> notebook = makeNotebook(notebookPath(name));
        EXPECT_TRUE(notebook);
        return notebook;
    }
    static std::shared_ptr<NBSection> firstSection(NBNotebook &notebook)
    {
        // Children that are not sections are passed over, so the result need not be the first
        // child.
        for (const std::shared_ptr<NBElement> &child : notebook.children())
            if (auto section = std::dynamic_pointer_cast<NBSection>(child))
                return section;
        return nullptr;
    }
    static std::shared_ptr<NBPage> firstPage(NBNotebook &notebook)
    {
        const std::shared_ptr<NBSection> section = firstSection(notebook);
        // Null both when the notebook has no section and when its first section has no pages;
        // later sections are not tried.
        return section && !section->pages().empty() ? section->pages().front() : nullptr;
    }

    // A text note holding the text; edit, when given, changes its document
    // before the text is stored.
    static std::shared_ptr<NBTextNote> addText(NBPage &page, const QString &text,
                                               const std::function<void(NBLumaretDocument &)> &edit = {})
    {
        auto note = std::dynamic_pointer_cast<NBTextNote>(page.createNote(QString(), kNoteTypeText));
        EXPECT_TRUE(note);
        if (!note)
            return nullptr;
        const std::optional<QString> lumx = NBTextNote::lumxFromString(text);
        EXPECT_TRUE(lumx);
        note->setLumx(lumx.value_or(QString()));
        if (edit) {
            NBLumaretDocument *document = note->instantiateDocument();
            EXPECT_TRUE(document);
            if (!document)
                return note;
            edit(*document);
            QString error;
            const std::optional<QString> edited = LumxFromDoc(document->lumaretDoc(), &error);
            EXPECT_TRUE(edited) << error.toStdString();
            // If the conversion failed, the note ends up with empty text beside the recorded
            // failure, not with the text from before the edit.
            note->setLumx(edited.value_or(QString()));
            // Dropped only after the edited text is stored, so the note goes on from its stored
            // form and not from the edited document.
            note->setDocument(nullptr);
        }
        return note;
    }

    static std::shared_ptr<NBLinkNote> addLink(NBPage &page, const QString &url, const QString &display)
    {
        auto link = std::dynamic_pointer_cast<NBLinkNote>(page.createNote(QString(), kNoteTypeLink));
        EXPECT_TRUE(link);
        if (link) {
            link->setUrl(url);
            link->setDisplayText(display);
        }
        return link;
    }

    TextEngine engine;
};
