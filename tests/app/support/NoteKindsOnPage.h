#pragma once

#include "Model/NBDrawingNote.h"
#include "Model/NBFileNote.h"
#include "Model/NBFileRef.h"
#include "Model/NBImageNote.h"
#include "Model/NBLinkNote.h"
#include "Model/NBMediaNote.h"
#include "Model/NBNotebook.h"
#include "Model/NBPDFNote.h"
#include "Model/NBPage.h"
#include "Model/NBWebNote.h"

#include <functional>
#include <memory>

// Store data for a note: a new reference of the notebook's to bytes with the
// extension. In memory only the reference is needed; a notebook file also
// needs the bytes, or it has nothing to read back.
using StoreDataMaker = std::function<std::shared_ptr<NBFileRef>(NBNotebook &notebook, const QString &extension)>;

// The notes AddNoteOfEachKind made, for the checks that look inside them.
struct NotesOfEachKind {
    std::shared_ptr<NBNote> text;
    std::shared_ptr<NBNote> title;
    std::shared_ptr<NBImageNote> image;
    std::shared_ptr<NBPDFNote> pdf;
    std::shared_ptr<NBFileNote> file;
    std::shared_ptr<NBVideoNote> video;
    std::shared_ptr<NBAudioNote> audio;
    std::shared_ptr<NBLinkNote> link;
    std::shared_ptr<NBWebNote> web;
    std::shared_ptr<NBDrawingNote> drawing;
};

// A note of every kind the factory makes on the page, each with its data and
// settings away from their defaults, so that whatever a save or read drops shows.
inline NotesOfEachKind AddNoteOfEachKind(NBNotebook &notebook, NBPage &page, const StoreDataMaker &storeData)
{
    const auto add = [&page](int32_t type) {
        std::shared_ptr<NBNote> note = page.createNote(QString(), type);
        note->setCreationTime(100);
        note->setModificationTime(200);
        note->setFrame(QRectF(type, 2 * type, 100, 50));
        return note;
    };
    NotesOfEachKind notes;
    notes.text = add(kNoteTypeText);
    notes.title = add(kNoteTypeTitle);

    notes.image = std::static_pointer_cast<NBImageNote>(add(kNoteTypeImage));
    notes.image->setFileRef(storeData(notebook, QStringLiteral("png")));
    notes.image->setRotation(45 * 12700);

    notes.pdf = std::static_pointer_cast<NBPDFNote>(add(kNoteTypePDF));
    notes.pdf->setFileRef(storeData(notebook, QStringLiteral("pdf")));
    notes.pdf->setScrollPosition(QPointF(3, 4));
    notes.pdf->setDisplayMode(3);

    notes.file = std::static_pointer_cast<NBFileNote>(add(kNoteTypeFile));
    notes.file->setFileRef(storeData(notebook, QStringLiteral("odt")));
    notes.file->setPreviewFileRef(storeData(notebook, QStringLiteral("jpg")));
    notes.file->setPreviewTime(1700000123);
    notes.file->setDisplayText(QStringLiteral("Report"));

    // Recordings stay outside the notebook, where they were taken.
    notes.video = std::static_pointer_cast<NBVideoNote>(add(kNoteTypeVideo));
    notes.video->setFileRef(
        NBFileRef::recordingFileRefWithPath(QStringLiteral("/media/takes/one.mov"), notebook, QString(), QString()));
    notes.video->newCheckpoint(notes.text->guid(), 3.5);

    notes.audio = std::static_pointer_cast<NBAudioNote>(add(kNoteTypeAudio));
    notes.audio->setFileRef(
        NBFileRef::recordingFileRefWithPath(QStringLiteral("/media/takes/two.m4a"), notebook, QString(), QString()));
    notes.audio->setDisplayText(QStringLiteral("Meeting"));

    notes.link = std::static_pointer_cast<NBLinkNote>(add(kNoteTypeLink));
    notes.link->setUrlOnly(QStringLiteral("https://example.org/"));

    notes.web = std::static_pointer_cast<NBWebNote>(add(kNoteTypeWeb));
    notes.web->setUrlOnly(QStringLiteral("https://example.org/page"));
    notes.web->setZoomValue(0.75);

    notes.drawing = std::static_pointer_cast<NBDrawingNote>(add(kNoteTypeDrawing));
    notes.drawing->setDrawingType(kDrawingLine);
    notes.drawing->setNativeSize(QSizeF(100, 50));
    for (int index = 0; index < 6; ++index)
        notes.drawing->setPoint(QPointF(index * 10, index * 5.5), uint64_t(index));
    notes.drawing->setLineKolor(Kolor(10, 20, 30, 100));
    return notes;
}
