// A Stickies database dropped on a page: every sticky's RTF text becomes a
// text note, one below the other.

#include "Model/NBNoteMaking.h"

#include "Model/NBFileRef.h"
#include "Model/NBModelSettings.h"
#include "Model/NBNoteMakingParts.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBTextNote.h"
#include "document/document.h"
#include "lumx/lumxWriter.h"
#include "rtf/rtfReader.h"

#include "bwTextEncoding.h"
#include "bwWholeFile.h"

#include <cmath>

namespace {

constexpr qsizetype kMinStickiesBytes = 200;
// The database's last bytes hold no text.
constexpr qsizetype kTrailingBytes = 6;
constexpr double kStickyGap = 144;

} // namespace

QStringList StickiesRtfTexts(const QByteArray &data)
{
    QStringList texts;
    if (data.size() < kMinStickiesBytes)
        return texts;
    // Both the search and the brace count stop here: in a file of 200 bytes the last index looked
    // at is 193.
    const qsizetype end = data.size() - kTrailingBytes;
    qsizetype at = 0;
    while (at < end) {
        if (!data.mid(at, 6).startsWith("{\\rtf1")) {
            ++at;
            continue;
        }
        // Braces are counted as they stand, escaped ones too.
        int64_t depth = 0;
        // Counting starts on the group's own opening brace, so the depth returns to 0 only at its
        // partner: "{\rtf1{\b a}}" runs 1, 2, 1, 0.
        qsizetype close = at;
        for (; close < end; ++close) {
            if (data.at(close) == '{')
                ++depth;
            else if (data.at(close) == '}' && --depth == 0)
                break;
        }
        // A group that never closes ends the search, but the texts found before it are still
        // returned.
        if (close >= end)
            break;
        if (const std::optional<QString> text = DecodeText(data.mid(at, close + 1 - at), TextEncoding::ASCII))
            texts.append(*text);
        // The search goes on behind the whole group, even one that was not ASCII, so a group
        // nested inside it is not taken as a text of its own.
        at = close + 1;
    }
    return texts;
}

std::shared_ptr<NBNote> ImportStickies(NBNotebook &notebook, NBPage &page, const QString &path, int64_t undoID,
                                       QStringList *guids)
{
    const WholeFileData file = ReadWholeFile(path, kMaxTextFileBytes);
    const QStringList texts = file.ok() ? StickiesRtfTexts(file.data) : QStringList();
    // An unreadable file and one without texts end here, before an undo ID is taken or a step is
    // set.
    if (texts.isEmpty())
        return nullptr;
    undoID = TakeUndoID(notebook, undoID);
    const NBModelSettings &settings = ModelSettings();
    QPointF position = _PositionForNewNote(page, 18);
    double width = settings.defaultSizeForNoteType(kNoteTypeText).width();
    // Without a default width the note takes three quarters of the page, rounded down: 595 gives
    // 446.
    if (width == 0)
        width = std::floor(page.size().width() * 0.75);
    notebook.setUndo(undoID, kUndoElement, kUndoNameAddNote, {page.guid()});

    std::shared_ptr<NBNote> first;
    for (const QString &rtf : texts) {
        const LumaretDocPtr document = NewLumaretDoc(kDocMove);
        if (!document)
            break;
        QString error;
        // A sticky that cannot be converted is passed over before its note is created. The
        // position has not moved yet, so it leaves no gap.
        if (!ImportRtf(document.get(), rtf, 0, false, QString(), &error))
            continue;
        const std::optional<QString> lumx = LumxFromDoc(document.get(), &error);
        if (!lumx)
            continue;
        const auto note = std::dynamic_pointer_cast<NBTextNote>(_CreateAndRegisterNote(page, kNoteTypeText));
        if (!note)
            break;
        note->setFileRef(NBFileRef::fileRefWithNotebook(notebook, QString()));
        notebook.registerUndoGuid(note->guid());
        note->setNeedImageScan(true);
        note->setLumx(*lumx);
        if (settings.newTextBorder())
            note->setDefaultBorder();
        note->setFrame(QRectF(position, QSizeF(width, 0)));
        // The step is the same whatever the text's length: notes starting at 100 stand at 100, 244
        // and 388.
        position.ry() += kStickyGap;
        if (notebook.storage())
            notebook.storage()->saveElement(note);
        if (guids)
            guids->append(note->guid());
        if (!first)
            first = note;
    }
    // The page is saved once, after the loop has added its notes.
    if (notebook.storage())
        notebook.storage()->saveElement(page.shared_from_this());
    return first;
}
