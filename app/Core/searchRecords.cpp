/*
 * Turns what a search found into the keyed records of its results, and makes the small pictures
 * that stand for notes without text. _RecordFoundPage starts from the guids and names that
 * NewFoundPageDict gathers and adds further entries only when there is something to put in them,
 * so readers must expect those to be absent. A note without text is shown either by a picture of
 * limited size or by a short placeholder.
 */
#include "Core/search.h"

#include "Controllers/NBNotebookManager.h"
#include "Core/drawingRenderer.h"
#include "Model/NBDrawingNote.h"
#include "Model/NBFileRef.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"

#include "BWImage.h"
#include "bwGraphics.h"
#include "bwLog.h"
#include "bwSnippets.h"

#include <QImage>
#include <QPainter>

namespace {

// The largest picture a result shows.
constexpr double kResultImageWidth = 240;
constexpr double kResultImageHeight = 72;

} // namespace

// The record is empty when the manager, page, section or notebook can't be found; _RecordFoundPage
// takes that as the sign to add no result.
NBFoundPage NewFoundPageDict(const QString &pageGuid)
{
    NBNotebookManager *manager = NBNotebookManager::current();
    NBSection *section = nullptr;
    NBNotebook *notebook = nullptr;
    const std::shared_ptr<NBPage> page = manager ? manager->findPage(pageGuid, &section, &notebook) : nullptr;
    if (!page || !section || !notebook)
        return {};
    return {{QStringLiteral("guid"), page->guid()},
            {QStringLiteral("page_name"), WithoutTabs(page->name())},
            {QStringLiteral("section_name"), WithoutTabs(section->name())},
            {QStringLiteral("notebook"), notebook->guid()},
            {QStringLiteral("notebook_name"), notebook->name()}};
}

void _RecordFoundPage(const NBSearchState &state, const NBPage &page, const NBFoundNote &found,
                      QList<NBFoundPage> &results)
{
    NBFoundPage record = NewFoundPageDict(page.guid());
    // A page gone from its notebook is no result.
    if (record.isEmpty())
        return;
    if (!found.noteGuid.isEmpty()) {
        record.insert(QStringLiteral("text_note"), found.noteGuid);
        if (!found.tagGuid.isEmpty())
            record.insert(QStringLiteral("tag"), found.tagGuid);
    }
    const bool hasPosition = found.position != kNoFoundPosition;
    // A null text means there is none to show. With a position the text is cut by extract from
    // keyStart, without one it is kept whole.
    if (!found.text.isNull()) {
        const QString shown = hasPosition ? extract(found.text, found.keyStart, uint64_t(state.string.size()))
                                          : found.text;
        if (!shown.isEmpty())
            record.insert(QStringLiteral("extract"), WithoutTabs(shown));
    }
    if (hasPosition)
        record.insert(QStringLiteral("range"), QVariantList{found.position, found.keyLength});
    if (found.image)
        record.insert(QStringLiteral("image"), QVariant::fromValue(found.image));
    results.append(record);
}

// Clears both outputs first, so nothing from an earlier note remains, then sets one of them. A
// file reference that is absent, a drawing whose data does not load or an unknown type leaves no
// picture and ends as "<?>".
void _GetTagResultForNontextualNote(NBNote &note, QString &text, std::shared_ptr<BWImage> &image)
{
    text.clear();
    image.reset();
    switch (note.noteType()) {
    case kNoteTypeVideo: text = QStringLiteral("[Video]"); return;
    case kNoteTypeImage:
        if (auto fileRef = std::dynamic_pointer_cast<NBFileRef>(note.fileRef()))
            image = fileRef->image();
        break;
    case kNoteTypeDrawing:
        if (auto *drawing = dynamic_cast<NBDrawingNote *>(&note); drawing && drawing->ensureDataLoaded())
            image = ImageOfDrawing(*drawing);
        break;
    default: LogString("Unknown note type"); break;
    }
    if (image)
        image = _ScaleDownSearchImage(image);
    else
        text = QStringLiteral("<?>");
}

std::shared_ptr<BWImage> _ScaleDownSearchImage(const std::shared_ptr<BWImage> &image)
{
    if (!image)
        return image;
    const QSizeF size = image->size();
    // Only a picture smaller on both sides is kept as it is: 100 by 50 is, but 100 by 72 is
    // redrawn because its height is not below the limit.
    if (size.width() < kResultImageWidth && size.height() < kResultImageHeight)
        return image;
    const QRectF frame(0, 0, kResultImageWidth, kResultImageHeight);
    QRectF fitted(QPointF(0, 0), size);
    CenterRectangle(fitted, frame);
    QImage canvas(frame.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        // The block ends the painter before the canvas is handed on.
        QPainter painter(&canvas);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        image->drawInRect(painter, fitted);
    }
    return BWImage::initWithCGImage(canvas, frame.size());
}

QString WithoutTabs(QString text)
{
    return text.replace(u'\t', u' ');
}
