#include "Views/NBTextNoteView.h"

#include "FormatPanelControllers/NBPropertyCache.h"
#include "Model/NBLumaretDocument.h"
#include "Model/NBNote.h"
#include "Model/NBNotebook.h"
#include "NotificationCenter.h"
#include "Views/NBNoteTextView.h"
#include "bwMeasure.h"
#include "document/LumaretDoc.h"
#include "knots/knot.h"
#include "knots/knotRecords.h"
#include "layout/locator.h"
#include "panes/select.h"

#include <algorithm>
#include <cmath>

// A pinch over a picture of the text scales the picture, not the note.

namespace {

// In thousandths: from a thousandth to sixteen times the image's size.
constexpr int32_t kSmallestScale = 1;
constexpr int32_t kLargestScale = 16000;

} // namespace

bool NBTextNoteView::isImageUnderPoint(QPointF point) const
{
    LumaretDoc *engine = engineDocument();
    if (!engine || !m_textView)
        return false;
    // Page points to the text view's points: both are points of the page.
    const QRectF textInPage = textViewFrame().translated(frame().topLeft());
    PointLocator locator;
    locator.doc = engine;
    locator.pane = textPane();
    locator.characterHit = 1;
    LocatePointInDoc(point.x() - textInPage.x(), point.y() - textInPage.y(), &locator, 0);
    KinkEntry kink{};
    if (locator.cp == kNoCp || !KinkEntryAtCp(engine, locator.cp, &kink) || kink.knotType != kKnotPicture)
        return false;
    m_zoomingPicture = locator.cp;
    return true;
}

void NBTextNoteView::magnifyBy(double factor)
{
    NBLumaretDocument *document = noteDocument();
    LumaretDoc *engine = engineDocument();
    Pane *pane = textPane();
    if (!document || !pane || m_zoomingPicture < 0 || m_zoomingPicture >= engine->userLength)
        return;
    // The picture's scale is kept in thousandths of its image's size.
    int32_t width = 0;
    int32_t height = 0;
    const double scale = document->pictureScaling(pane, m_zoomingPicture, &width, &height) * 10.0 / kEmuPerPoint;
    const int32_t scaled = std::clamp(int32_t(scale * factor), kSmallestScale, kLargestScale);
    if (scaled == int32_t(scale))
        return;
    // The picture's scale changes as one step per gesture: the document joins
    // changes of one property of one selection.
    SelectCpsCore(engine, pane, m_zoomingPicture, m_zoomingPicture + 1, false, false);
    document->applyPictureFormat(pane, QStringLiteral("x_scale"), scaled * kEmuPerPoint / 10);
    NBPropertyCache::sharedInstance().releaseProperties();
    const QVariantMap notebook{
        {QStringLiteral("notebook"), QVariant::fromValue(static_cast<void *>(note()->notebook()))}};
    platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
    center.postNotification(QStringLiteral("hfquilo.noteSize"), note()->parent().get(), notebook);
    center.postNotification(QStringLiteral("hfquilo.picScale"), document, notebook);
}
