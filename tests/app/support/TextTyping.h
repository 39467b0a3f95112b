#pragma once

#include "Changelog.h"
#include "LBPaneEditor.h"
#include "LumxDocuments.h"
#include "Model/NBEngineHost.h"
#include "Model/NBLumaretDocument.h"
#include "Model/NBTextNote.h"
#include "document/textFetch.h"
#include "host/engineState.h"
#include "host/lumaret.h"

#include <QString>

// The text engine started with the model as its host while it lives, and
// typing into a text note as a text view does.

struct TextEngine {
    TextEngine()
    {
        SetLumaretHost(&host);
        EnsureLumxKeys();
        started = FinitLumaret();
    }
    ~TextEngine()
    {
        QuitLumaret();
        ResetEngineStateForTests();
        SetLumaretHost(nullptr);
    }
    TextEngine(const TextEngine &) = delete;
    TextEngine &operator=(const TextEngine &) = delete;

    NBEngineHost host;
    bool started = false;
};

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
        editor.insert(QString(unit), unit == u'\r', true);
}
