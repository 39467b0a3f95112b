#include "importerRichText.h"

#include "BWPDFPage.h"
#include "BWPDFText.h"
#include "document/document.h"
#include "host/LumaretHost.h"
#include "host/engineState.h"
#include "knots/knot.h"
#include "properties/fontNames.h"
#include "rtf/rtfReader.h"
#include "text/visibleText.h"

#include <QStringList>

#include <memory>

namespace {

// The engine's surroundings in the index filter: documents that no window
// shows, no notebook owns and nobody edits, read once for their text.
class ReadingOnlyHost : public LumaretHost
{
public:
    void SetUndo(const UndoRange &, Pane *, int32_t, int32_t, uint32_t) override {}
    void SetUndoDescription(uint64_t, int32_t) override {}
    void *NotebookForOwner(uint64_t) override { return nullptr; }
    BWUndoManager *UndoManagerForNotebook(void *) override { return nullptr; }
    void DocumentWasChanged(uint64_t, Pane *, int32_t) override {}
    void NoteSelectionChanged(LumaretDoc *) override {}
    int32_t NoteNewScrollPosition(LumaretDoc *, Pane *) override { return 0; }
    void UpdateRulers(LumaretDoc *) override {}
    QRectF ViewRectForPane(LumaretDoc *, Pane *) override { return {}; }
    QRectF VisibleRectForPane(void *, bool) override { return {}; }
    bool ViewIsFocused(void *) override { return false; }
    bool IsNoteSelectionShown(LumaretDoc *) override { return false; }
    void InvalView(Pane *) override {}
    void InvalViewRect(Pane *, const QRectF &) override {}
    void DocumentHeightChanged(LumaretDoc *) override {}
    void ScrollRectToCenter(Pane *, const QRectF &) override {}
    void AutoScroll(Pane *, int32_t, int32_t) override {}
    void HidePointerUntilMoved() override {}
    bool IsDocumentLocked(LumaretDoc *) override { return false; }
    Kolor DocumentBackgroundKolor(LumaretDoc *, Pane *) override { return kNoKolor; }
    int32_t SetDefaultFont(CharProperties &properties) override
    {
        // Only the text is read: any font serves.
        properties.fontIndex = uint16_t(IndexOfFont(QStringLiteral("Helvetica")));
        properties.quarto = kDefaultQuarto;
        return kDefaultQuarto;
    }
    LumaretObject *CreateImageFromGuid(const QString &) override { return nullptr; }
    QString PathToResourceFile(const QString &, const QString &) override { return {}; }
    void RegisterPictureFile(const QString &, const QString &) override {}
    bool IsResourceFileRef(const QString &) override { return false; }
    void FollowLink(const QString &, bool) override {}
    void RecordTagFromRtf(const KnotInfo &) override {}
    uint32_t CurrentUndoID(uint64_t) override { return 0; }
    void SetCurrentUndoID(uint64_t, uint32_t) override {}

private:
    static constexpr int16_t kDefaultQuarto = 48;  // 12 points
};

// The reading host is the engine's while one text is read; whatever host was
// installed before (a program's own, in tests) is put back after.
class ReadingHostScope
{
public:
    ReadingHostScope() : m_previous(g_host) { SetLumaretHost(&m_host); }
    ~ReadingHostScope() { SetLumaretHost(m_previous); }
    ReadingHostScope(const ReadingHostScope &) = delete;
    ReadingHostScope &operator=(const ReadingHostScope &) = delete;

private:
    ReadingOnlyHost m_host;
    LumaretHost *m_previous;
};

} // namespace

std::optional<QString> PlainTextOfRtf(const QByteArray &rtf)
{
    const ReadingHostScope host;
    // A working document: RTF the reader can't interpret is read again for
    // its text alone.
    const LumaretDocPtr document = NewLumaretDoc(kDocMove);
    if (!document || !ImportRtf(document.get(), QString::fromLatin1(rtf), 0, false, QString(), nullptr))
        return std::nullopt;
    // The text after the chapter knot that opens every document.
    const int32_t start = KnotLimitCp(document.get(), 0);
    const QString text = ExtractPlainText({document.get(), start, document->userLength}, false);
    return text.isNull() ? QStringLiteral("") : text;
}

std::optional<QString> PlainTextOfPdf(const QByteArray &pdf)
{
    const std::shared_ptr<BWPDFDocument> document = BWPDFDocument::open(pdf);
    if (!document)
        return std::nullopt;
    QStringList pages;
    for (int page = 0; page < document->pageCount(); ++page)
        pages.append(document->pageText(page).text);
    return pages.join(u'\n');
}
