// Feeds any bytes to the reader of the engine's text format as a note's text.
// A text it takes must be a sound document: written again and read again it
// gives the same text, and the second writing equals the first.

#include "FuzzSupport.h"
#include "LumaretHost.h"
#include "document.h"
#include "fontNames.h"
#include "lumxKeys.h"
#include "lumxReadCheck.h"
#include "lumxReader.h"
#include "lumxWriter.h"
#include "textFetch.h"

#include <cstdint>

namespace {

// The engine's surroundings, answering like an application without windows.
class FuzzHost : public LumaretHost
{
public:
    void SetUndo(const UndoRange &, int32_t, int32_t, uint32_t) override {}
    void SetUndoDescription(uint64_t) override {}
    void DocumentWasChanged(uint64_t, int32_t) override {}
    void NoteSelectionChanged(LumaretDoc *) override {}
    int32_t NoteNewScrollPosition(LumaretDoc *, Pane *) override { return 0; }
    void UpdateRulers(LumaretDoc *) override {}
    QRectF ViewRectForPane(LumaretDoc *, Pane *) override { return {}; }
    QRectF VisibleRectForPane(void *, bool) override { return {}; }
    bool ViewIsFocused(void *) override { return false; }
    void InvalView(Pane *) override {}
    void AutoScroll(Pane *, int32_t, int32_t) override {}
    bool IsDocumentLocked(LumaretDoc *) override { return false; }
    Kolor DocumentBackgroundKolor(LumaretDoc *, Pane *) override { return kNoKolor; }
    int32_t SetDefaultFont(CharProperties &properties) override
    {
        properties.fontIndex = uint16_t(IndexOfFont(QStringLiteral("Helvetica")));
        return properties.quarto = 48;
    }
    QString PathToResourceFile(const QString &, const QString &) override { return {}; }
    void RegisterPictureFile(const QString &, const QString &) override {}
    void FollowLink(const QString &, bool) override {}
    void RecordTagFromRtf(const KnotInfo &) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QuietLog();
    static FuzzHost host;
    static const bool started = [] {
        SetLumaretHost(&host);
        CreateLumaretXmlDecoder();
        return true;
    }();
    (void)started;

    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    LumaretDocPtr document = NewLumaretDoc(kDocClip);
    QString error;
    if (!ImportLumx(document.get(), text, &error))
        return 0;
    Check(LumxDocumentIsSound(document.get()));

    const std::optional<QString> written = ExtractV2Xml(document.get(), nullptr, &error);
    Check(written.has_value());
    LumaretDocPtr again = NewLumaretDoc(kDocClip);
    Check(ImportLumx(again.get(), *written, &error));
    Check(RawTextString(again.get(), 0, again->documentLength)
          == RawTextString(document.get(), 0, document->documentLength));
    const std::optional<QString> rewritten = ExtractV2Xml(again.get(), nullptr, &error);
    Check(rewritten == written);
    return 0;
}
