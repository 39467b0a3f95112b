/*
 * Connects the document to the application's activation, gives its paper and text area sizes, and
 * passes find and spelling state to the shared text services. awake has to run before activation
 * changes reach the document.
 */
#include "LBDocument.h"

#include "LBTextServices.h"

#include "bwLog.h"
#include "bwMeasure.h"
#include "edit/insertText.h"
#include "edit/undoRecord.h"
#include "knots/knotVisibility.h"
#include "lists/listEdit.h"
#include "panes/display.h"
#include "panes/select.h"
#include "formatting/brush.h"
#include "properties/propertyFetch.h"
#include "styles/style.h"

#include <QGuiApplication>

#include <algorithm>
#include <cstdint>

namespace {

constexpr int32_t kLinksUpToDate = 2000000000;

} // namespace

void LBDocument::awake()
{
    // The observer is made once, so a second awake adds no second connection. It is also the
    // connection's context: destroying it disconnects the lambda, which holds a plain pointer to
    // this document.
    if (!m_applicationObserver) {
        m_applicationObserver = std::make_unique<QObject>();
        if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
            QObject::connect(application, &QGuiApplication::applicationStateChanged, m_applicationObserver.get(),
                             [this](Qt::ApplicationState state) {
                                 // Inactive, hidden and suspended all count as deactivation.
                                 if (state == Qt::ApplicationActive)
                                     activate();
                                 else
                                     deactivate();
                             });
        }
    }
    m_linkInvalidation = kLinksUpToDate;
}

QSize LBDocument::paperSize() const
{
    return QSize(int(m_lumaretDoc->paperWidth), int(m_lumaretDoc->paperHeight));
}

QSize LBDocument::pageSize() const
{
    const DocMargins &margins = m_lumaretDoc->docProps.margins;
    // The paper is in points and the margins in EMU, so the paper is scaled first. The 64-bit sums
    // cannot overflow here, and the clamp keeps the cast to int in range.
    const int64_t width = int64_t{m_lumaretDoc->paperWidth} * kEmuPerPoint - (int64_t{margins.left} + margins.right);
    const int64_t height =
        int64_t{m_lumaretDoc->paperHeight} * kEmuPerPoint - (int64_t{margins.top} + margins.bottom);
    return QSize(int(std::clamp<int64_t>(width, INT32_MIN, INT32_MAX)),
                 int(std::clamp<int64_t>(height, INT32_MIN, INT32_MAX)));
}

void LBDocument::wipeDocMemory()
{
    ClearBrush();
    LBTextServices *services = CurrentLBTextServices();
    if (!services)
        return;
    const LBFindKind kind = services->lastFindKind();
    // A search by knot index is reset only for an even index: 6 is forgotten, 7 is kept.
    if (kind == LBFindKind::kKnot || (kind == LBFindKind::kKnotIndex && (services->knotIndex() & 1) == 0))
        services->setLastFind(LBFindKind::kNone, 1);
}

void LBDocument::showBadWord(const QString &word)
{
    if (LBTextServices *services = CurrentLBTextServices())
        services->showBadWord(word);
}
