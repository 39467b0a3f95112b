#include "Views/NBPDFNoteView.h"

#include "BWPDFPage.h"
#include "BWPDFText.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "NotificationCenter.h"
#include "SystemBeep.h"
#include "Views/NBImageNoteView.h"
#include "Views/NBPDFView.h"
#include "Views/NBPageView.h"
#include "document/document.h"
#include "edit/replaceRangeCore.h"
#include "knots/knot.h"
#include "lumx/lumxWriter.h"
#include "panes/paneRecords.h"

#include <optional>

// A PDF note becomes an image note of the same file (its first page as a
// picture), or a text note of the pages' plain text: the reader gives no
// styled text.

namespace {

// A document holding less than this has no text to speak of.
constexpr int32_t kLeastTextLength = 17;

// The pages' text as a text note's Lumx; none when the pages hold no text.
std::optional<QString> LumxOfPages(const BWPDFDocument &document)
{
    QString text;
    for (int index = 0; index < document.pageCount(); ++index)
        text += document.pageText(index).text;
    const LumaretDocPtr engine = NewLumaretDoc(kDocMove);
    if (!engine || text.trimmed().isEmpty() || (engine->paneCount == 0 && !SetupPane(engine.get(), nullptr)))
        return std::nullopt;
    // The pane shows the main text, after the document's chapter knot.
    Pane *pane = ViewlessPane(engine.get());
    pane->displayOptions.paneContents = 1;
    DocRange range{engine.get(), KnotLimitCp(engine.get(), 0), engine->userLength};
    if (!ReplaceRangeWithString(&range, pane, text) || engine->userLength < kLeastTextLength)
        return std::nullopt;
    QString error;
    return LumxFromDoc(engine.get(), &error);
}

} // namespace

void NBPDFNoteView::convertImageNote()
{
    replaceByNoteWithCopiedFile(kNoteTypeImage, kImageFormatPDF, [](NBNoteView &view) {
        if (auto *image = qobject_cast<NBImageNoteView *>(&view))
            image->revert(false);
    });
}

void NBPDFNoteView::convertToTextNote()
{
    ensurePdfLoaded();
    NBPDFView *pages = pdfView();
    NBPageView *holder = pageView();
    NBNotebook *notebook = noteNotebook();
    const std::shared_ptr<NBPage> holderPage = page();
    const std::optional<QString> lumx =
        pages && pages->document() ? LumxOfPages(*pages->document()) : std::nullopt;
    if (!lumx || !holder || !notebook || !holderPage) {
        platform::SystemBeep();
        return;
    }
    const QRectF frame = note()->frame();
    NBNoteView *text = holder->createTextNoteWithLumx(*lumx, frame.topLeft(), frame.width(), true);
    if (!text) {
        platform::SystemBeep();
        return;
    }
    notebook->registerUndoGuid(text->note()->guid());
    holder->unselectAll();
    // This view leaves the canvas once the current event is over.
    holder->removeEmptyNote(this);
    holder->installNote(text);
    platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("hfquilo.pageEdit"), notebook,
                                                                   {{QStringLiteral("guid"), holderPage->guid()}});
    if (notebook->storage()) {
        notebook->storage()->saveElement(std::static_pointer_cast<NBNote>(text->note()->shared_from_this()));
        notebook->storage()->saveElement(holderPage);
    }
}
