/*
 * Builds a small notebook on disk and in memory for tests of text notes. SetUp starts the engine,
 * writes a container file into a temporary folder, opens it through the file controller and adds a
 * section with one page. Tests make notes on that page, empty or tied to a stored element, and
 * read the container back once queued writes are done. The engine, its host pointer and the
 * notebook maker are process-wide, so TearDown must withdraw them before the members behind them
 * are destroyed.
 */
#pragma once

#include "ContainerFixture.h"
#include "Controllers/Q3FileController.h"
#include "LogCapture.h"
#include "LumxDocuments.h"
#include "Model/NBEngineHost.h"
#include "Model/NBFileRef.h"
#include "Model/NBLumaretDocument.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Model/NBTextNote.h"
#include "Model/NBTitleNote.h"
#include "NotebookOpener.h"
#include "ScopedCoreApplication.h"
#include "ScopedEnvironment.h"
#include "TestFiles.h"
#include "TestModelSettings.h"
#include "TextTyping.h"
#include "bwEncryption.h"
#include "host/engineState.h"
#include "host/lumaret.h"
#include "panes/display.h"
#include "document/textFetch.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

// A notebook in a container file with a section and its page "Monday" shown,
// the application's engine host installed and the engine started. The file
// also holds stored texts that the notebook cannot read as it is: damaged
// text, and twice a text enciphered under kHash; and a text of an older
// notebook stored as RTF, with a picture that is the notebook's PNG element.
class TextNoteTest : public ::testing::Test
{
protected:
    static inline const QByteArray kDamagedGuid = "0A1B2C3D-0000-4000-8000-0000000000E1";
    static inline const QByteArray kCipherGuid = "0A1B2C3D-0000-4000-8000-0000000000E2";
    static inline const QByteArray kSecondCipherGuid = "0A1B2C3D-0000-4000-8000-0000000000E3";
    static inline const QByteArray kRtfGuid = "0A1B2C3D-0000-4000-8000-0000000000E4";
    static inline const QByteArray kPictureGuid = "0A1B2C3D-0000-4000-8000-0000000000E5";
    static inline const QString kHash = QStringLiteral("Xk3.9aQw0Zp");
    // The text breaks off inside the structure's length, right after "9,", so neither the
    // structure nor the lumaret element is ever closed.
    static inline const QByteArray kDamagedLumx =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<lumaret><ver>2</ver><subver>2</subver><structure><length>9,";

    // A failed ASSERT leaves SetUp at once; the test body is then skipped, but TearDown still runs
    // and must cope with members that were never filled.
    void SetUp() override
    {
        application.emplace();
        ASSERT_TRUE(folder.isValid());
        // Set before the engine starts, so that whatever looks up these variables from here on
        // gets paths inside the temporary folder.
        environment.set("HOME", folder.path());
        environment.set("XDG_CACHE_HOME", folder.filePath(QStringLiteral("cache")));
        environment.set("XDG_CONFIG_HOME", folder.filePath(QStringLiteral("config")));
        environment.set("XDG_DATA_HOME", folder.filePath(QStringLiteral("data")));
        SetLumaretHost(&host);
        EnsureLumxKeys();
        ASSERT_TRUE(FinitLumaret());

        cipherText = enciphered(NewTitleLumx(QStringLiteral("Secret plans")).value(), kHash);
        // The opener was built from the notebook member, and it must be registered before the
        // controller opens the file below.
        SetQ3NotebookMaker(&opener);
        path = folder.filePath(QStringLiteral("Tom.HFquilo3"));
        // Each row gives two four-character codes, the GUID and the bytes; "XML ", "RTF " and "PNG
        // " are padded with a space to reach four. Both CRYP rows hold identical bytes.
        ASSERT_TRUE(WriteTestFile(path, fixture::Build({
                                                            {"NTBK", "XML ", fixture::kNotebookGuid, "<notebook/>"},
                                                            {"DATA", "LUMX", kDamagedGuid, kDamagedLumx},
                                                            {"CRYP", "LUMX", kCipherGuid, cipherText},
                                                            {"CRYP", "LUMX", kSecondCipherGuid, cipherText},
                                                            {"DATA", "RTF ", kRtfGuid, storedRtf()},
                                                            {"DATA", "PNG ", kPictureGuid, storedPng()},
                                                        })
                                                .bytes));
        QString guid;
        int32_t type = kNotebookTypeNone;
        controller = Q3FileController::controllerWithOldFile(path, nullptr, guid, type, false);
        ASSERT_TRUE(controller) << log.records().join(u'\n').toStdString();
        section = notebook->createSection(QString(), QStringLiteral("Work"));
        page = section->createPage(QString(), QStringLiteral("Monday"), true);
        page->setReady(true);
    }

    void TearDown() override
    {
        // Model objects go from the inside out: page, section, then notebook. The notebook's link
        // to the controller is cut before either is released, and the null check lets a test
        // release the notebook itself beforehand.
        page.reset();
        section.reset();
        if (notebook)
            notebook->setFileController(nullptr);
        notebook.reset();
        controller.reset();
        SetQ3NotebookMaker(nullptr);
        // The engine quits while its host is still installed. The host is a member of this
        // fixture, so the global pointer to it must be cleared before the fixture is destroyed.
        QuitLumaret();
        ResetEngineStateForTests();
        SetLumaretHost(nullptr);
        application.reset();
    }

    // A picture of 30 x 20 pixels.
    static QByteArray storedPng()
    {
        QImage image(30, 20, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QByteArray bytes;
        // The buffer writes straight into bytes, so the array holds the finished PNG when save()
        // returns.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }
    static QByteArray storedRtf()
    {
        // The \pict group carries no image data, only a path of the form GUID/GUID.png. Both parts
        // are kPictureGuid, which ties the text to the PNG row of the container.
        return "{\\rtf1{\\*\\generator Harrowfen Lumaret 2.0.9;}Old {\\b bold} text "
               "{\\pict\\lumrrefpic " + kPictureGuid + "/" + kPictureGuid + ".png}}";
    }

    static QByteArray enciphered(const QString &text, const QString &hash)
    {
        // The key schedule is derived from the hash before use. If encryption gives no value, the
        // result is an empty array and no failure is recorded here.
        DesKeySchedule key;
        SetEncryptionPassword(key, hash);
        return EncryptString(key, text).value_or(QString()).toLatin1();
    }

    // A shown note of the kind on the page, of the page's section.
    template <typename Note = NBTextNote>
    std::shared_ptr<Note> makeNote(const std::shared_ptr<NBPage> &onPage, int32_t type = kNoteTypeText)
    {
        // The cast gives null when the type code does not produce the requested class, so Note and
        // type must be chosen together. EXPECT is used because ASSERT cannot stand in a function
        // that returns a value; the caller gets the null pointer.
        auto note = std::dynamic_pointer_cast<Note>(onPage->createNote(QString(), type));
        EXPECT_TRUE(note);
        if (note)
            note->setReady(true);
        return note;
    }

    // A shown text note whose text is the stored element under the GUID.
    std::shared_ptr<NBTextNote> noteOfStoredText(const QString &guid)
    {
        std::shared_ptr<NBTextNote> note = makeNote(page);
        // The notebook's own element is preferred; a file reference is made from the bare GUID
        // when the lookup leaves the note without one.
        note->setFileRef(notebook->elementForGuid(guid, kElementFileRef));
        if (!note->fileRef())
            note->setFileRef(NBFileRef::fileRefWithNotebook(*notebook, guid));
        return note;
    }

    static NBLumaretDocument *openForTyping(NBTextNote &note) { return OpenForTyping(note); }
    static void typeAtEnd(NBLumaretDocument &document, const QString &text) { TypeAtEnd(document, text); }

    // The bytes the container holds under the GUID, once every write is done.
    QByteArray storedBytes(const QString &guid)
    {
        // The order matters: the queued writes finish, their results are taken in, posted events
        // run, and the commit follows before the data is copied. A GUID without data gives an
        // empty array.
        EXPECT_TRUE(controller->hasWorkQueue()) << log.records().join(u'\n').toStdString();
        controller->waitForWorkOrders();
        controller->processFinishedWorkOrders();
        QCoreApplication::processEvents();
        EXPECT_TRUE(controller->commit(true)) << log.records().join(u'\n').toStdString();
        return controller->copyData(guid).value_or(QByteArray());
    }

    // Optional, so that the application is created first in SetUp and ends last in TearDown
    // instead of living as long as the fixture.
    std::optional<ScopedCoreApplication> application;
    QTemporaryDir folder;
    // Declared after folder and therefore destroyed before it.
    ScopedEnvironment environment;
    LogCapture log;
    TestModelSettings settings;
    NBEngineHost host;
    // Carries the same GUID as the container's NTBK row. It must stay declared above opener, whose
    // initializer dereferences it.
    std::shared_ptr<NBNotebook> notebook = std::make_shared<NBNotebook>(QString::fromLatin1(fixture::kNotebookGuid));
    NotebookOpener opener{*notebook};
    QString path;
    QByteArray cipherText;
    std::shared_ptr<Q3FileController> controller;
    std::shared_ptr<NBSection> section;
    std::shared_ptr<NBPage> page;
};
