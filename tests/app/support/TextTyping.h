#pragma once

#include "Changelog.h"
#include "LBPaneEditor.h"
#include "LumxDocuments.h"
#include "TextEngine.h"
#include "Model/NBLumaretDocument.h"
#include "Model/NBTextNote.h"
#include "document/document.h"
#include "document/textFetch.h"
#include "host/engineState.h"
#include "host/lumaret.h"
#include "knots/picture.h"
#include "knots/pictureObjects.h"
#include "knots/pictureRecords.h"
#include "lumx/lumxPictureFiles.h"
#include "lumx/lumxWriter.h"
#include "panes/paneRecords.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

// Typing into a text note as a text view does, and a text holding a picture.

// The note's document with a pane, as a text view gives it.
inline NBLumaretDocument *OpenForTyping(NBTextNote &note)
{
    // Edits of a document in a window are recorded and reported.
    static int window = 0;
    NBLumaretDocument *document = note.instantiateDocument();
    if (document)
        document->lumaretDoc()->window = &window;
    return document;
}

// Types at the end of the last paragraph.
inline void TypeAtEnd(NBLumaretDocument &document, const QString &text)
{
    int32_t end = document.userLength();
    if (end > 0 && EndsParagraph(CharacterAtCp(document.lumaretDoc(), end - 1)))
        --end;
    LBPaneEditor editor = document.activeEditor();
    editor.setSelection(end, 0);
    for (const QChar unit : text)
        editor.insert(QString(unit), true, true);
}

// A text holding one picture as a note's text stores it: by reference to the
// notebook's file reference under the GUID.
inline QString LumxNamingPicture(const QString &guid, const QByteArray &png)
{
    LumaretDocPtr document = NewLumaretDoc(kDocMove);
    SetupLumaretDocument(document.get());
    LumaretObject *image = NewImageFromData(png, QStringLiteral("png"));
    const uint32_t index = StorePicture(document.get(), image, guid);
    ReleaseObject(image);
    auto *entry = static_cast<PictureEntry *>(document->pictureInfos->entryAtIndex(index));
    entry->source = 1;
    entry->path = NewTextObject(guid + QStringLiteral(".png"));
    EXPECT_TRUE(InsertPictureWithIndex(document.get(), CurrentPane(document.get()), index, 0));
    return LumxFromDoc(document.get(), nullptr).value_or(QString());
}
