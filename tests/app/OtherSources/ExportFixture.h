/*
 * Gives the export tests a common ground: the window controller fixture with a running text
 * engine, a folder to write into, and a recorder in place of the desktop's opener. SetUp starts
 * the engine before the base fixture and TearDown ends it after, so the windows live within the
 * engine's lifetime. A test builds its pages with the note helpers, exports into the output folder
 * and reads the result back through tree and rtfText. The version string, the numbering preference
 * and the opener outlive a single test, so TearDown resets them.
 */
#pragma once

#include "../Controllers/WindowControllerFixture.h"

#include "BWKernel.h"
#include "bwCalendar.h"
#include "Controllers/NBPrefController_Model.h"
#include "Core/internalLink.h"
#include "EncodedImage.h"
#include "ExternalTool.h"
#include "Model/NBFileRef.h"
#include "Model/NBTextNote.h"
#include "LBPaneEditor.h"
#include "Model/NBLumaretDocument.h"
#include "TextEngine.h"
#include "Workspace.h"
#include "host/LumaretObject.h"
#include "lumx/lumxPictureFiles.h"

#include "knots/knot.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

// Notebooks in windows with the text engine running, exported into a folder
// of the test's own.
class ExportTest : public WindowControllerTest
{
protected:
    void SetUp() override
    {
        savedVersion = g_appVersionString;
        g_appVersionString = QStringLiteral("7.1");
        // As the kernel sets it at launch, for the dates of zip entries.
        EnsureCalendar();
        engine.emplace();
        ASSERT_TRUE(engine->started);
        WindowControllerTest::SetUp();
        settings.emplace(TestPreferences());
        TestPreferences().setSequenceExportFiles(false);
        // What would be shown is recorded.
        platform::SetDesktopOpener([this](const QUrl &url) {
            // The lambda holds this fixture's address, so TearDown has to take the opener out
            // before the fixture is gone.
            opened << url.toLocalFile();
            return true;
        });
        ASSERT_TRUE(output.isValid());
    }
    void TearDown() override
    {
        // Read before the rest is torn down, so this check covers the test's own work and not the
        // closing of its windows.
        EXPECT_EQ(log.assertions(), QStringList()) << "exports make no inconsistencies";
        TestPreferences().setSequenceExportFiles(false);
        platform::SetDesktopOpener(nullptr);
        settings.reset();
        WindowControllerTest::TearDown();
        engine.reset();
        g_appVersionString = savedVersion;
    }

    static std::shared_ptr<NBTextNote> textNote(NBPage &page, const QRectF &frame, const QString &text)
    {
        // The cast is unchecked; it holds because the type asked for is text.
        auto note = std::static_pointer_cast<NBTextNote>(page.createNote(QString(), kNoteTypeText));
        note->setFrame(frame);
        note->setLumx(NBTextNote::lumxFromString(text).value_or(QString()));
        return note;
    }
    // The note's document as a text view edits it: edits are recorded.
    static NBLumaretDocument *openForEditing(NBTextNote &note)
    {
        // The address of a static int serves as a window that is not null and stays valid for the
        // whole run.
        static int window = 0;
        NBLumaretDocument *document = note.instantiateDocument();
        if (document)
            document->lumaretDoc()->window = &window;
        return document;
    }
    // A text note holding a picture, then the text.
    static std::shared_ptr<NBTextNote> pictureNote(NBPage &page, const QByteArray &picture, const QString &text)
    {
        std::shared_ptr<NBTextNote> note = textNote(page, QRectF(20, 300, 200, 100), text);
        note->setReady(true);
        NBLumaretDocument *document = openForEditing(*note);
        EXPECT_TRUE(document);
        // ASSERT_TRUE needs a function returning void, so the failure is recorded and the note
        // comes back without its picture.
        if (!document)
            return note;
        LBPaneEditor editor = document->activeEditor();
        // The insertion point goes before the text, so the picture comes first.
        editor.setSelection(KnotLimitCp(document->lumaretDoc(), 0), 0);
        LumaretObject *image = NewImageFromData(picture, QStringLiteral("png"));
        editor.addAndInsertPicture(image);
        // Gives up this function's hold on the picture, which must wait until it has been
        // inserted.
        ReleaseObject(image);
        note->ensureChangesAreSaved();
        return note;
    }
    // A text note whose text ends in an internal link to the element.
    static std::shared_ptr<NBTextNote> linkingNote(NBPage &page, const QRectF &frame, const QString &text,
                                                   const NBElement &target)
    {
        std::shared_ptr<NBTextNote> note = textNote(page, frame, text);
        note->setReady(true);
        NBLumaretDocument *document = openForEditing(*note);
        EXPECT_TRUE(document);
        if (!document)
            return note;
        // One before the end of the document's length, so "See " becomes "See there".
        document->activeEditor().setSelection(document->userLength() - 1, 0);
        document->activeEditor().insertLink(NewLinkToElement(target).value_or(QString()), QStringLiteral("there"));
        note->ensureChangesAreSaved();
        return note;
    }
    static QByteArray png(int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        return EncodedImage(image);
    }
    // The title stays; a test that needs a page without notes deletes it itself.
    static void clear(NBPage &page)
    {
        for (const std::shared_ptr<NBNote> &note : page.notes())
            if (note->noteType() != kNoteTypeTitle)
                page.deleteNote(note);
    }
    // Every item below the folder, relative, folders ending in "/", links
    // in "@".
    static QStringList tree(const QString &folder)
    {
        QStringList items;
        // With System and Hidden, dangling links and dot files are listed too, so a stray leftover
        // shows.
        QDirIterator walk(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden,
                          QDirIterator::Subdirectories);
        while (walk.hasNext()) {
            const QFileInfo item(walk.next());
            const QString relative = QDir(folder).relativeFilePath(item.filePath());
            // The link is asked about first, since isDir follows links and would mark a link to a
            // folder with "/".
            items << (item.isSymLink() ? relative + u'@' : item.isDir() ? relative + u'/' : relative);
        }
        // The walk has no fixed order. Sorting goes by character code, so "Drawing-1.jpg" comes
        // before "Drawing.jpg".
        items.sort();
        return items;
    }
    // What unrtf reads as the file's text; none when it can't.
    static std::optional<QString> rtfText(const QString &path)
    {
        const std::optional<QByteArray> text = RunTool(FindTool("unrtf"), {QStringLiteral("--text"), path});
        return text ? std::optional<QString>(QString::fromUtf8(*text)) : std::nullopt;
    }
    QString exported(const QString &relative) const { return output.filePath(relative); }

    QStringList opened;
    QString savedVersion;
    std::optional<TextEngine> engine;
    std::optional<NBPrefModelSettings> settings;
    QTemporaryDir output;
};
