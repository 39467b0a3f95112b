#include "Views/NBPDFView.h"

#include "BWPDFPage.h"
#include "Model/NBNotebook.h"
#include "Model/NBPDFNote.h"

#include <QTimer>

#include <algorithm>

NBPDFView::NBPDFView(NBPDFNote *note, QWidget *parent) : BWView(parent), m_note(note)
{
    if (note) {
        m_displayMode = PDFDisplayMode(std::clamp(note->displayMode(), 0, 3));
        m_effectiveMode = m_displayMode;
        m_zoomValue = std::clamp(note->zoomValue(), 0.1, 16.0);
        m_effectiveZoom = m_zoomValue;
        m_autoScales = note->autoScales();
        m_showAnnotations = !note->hideAnnotations();
    }
}

NBPDFView::~NBPDFView()
{
    cancelDelayedCalls();
}

void NBPDFView::setDocument(std::shared_ptr<BWPDFDocument> document)
{
    m_document = std::move(document);
    m_pages.clear();
    m_currentSelection.reset();
    m_findResults.clear();
    const int count = m_document ? m_document->pageCount() : 0;
    for (int index = 0; index < count; ++index)
        m_pages.push_back(BWPDFPage::initWithPage(m_document, index));
    m_pagesInfo.assign(size_t(count), PDFPageInfo());
    m_layoutSize = QSizeF();
    update();
}

const BWPDFPage *NBPDFView::page(uint64_t index) const
{
    return index < m_pages.size() ? m_pages[index].get() : nullptr;
}

void NBPDFView::layoutPages()
{
    if (!m_autoScales)
        m_effectiveZoom = m_zoomValue;
    update();
}

void NBPDFView::saveNote()
{
    auto *notebook = m_note ? dynamic_cast<NBNotebook *>(m_note->notebook()) : nullptr;
    if (notebook && notebook->storage())
        notebook->storage()->saveElement(m_note->shared_from_this());
}

void NBPDFView::callLater(int milliseconds, std::function<void()> call)
{
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [timer, call = std::move(call)] {
        timer->deleteLater();
        call();
    });
    m_delayedCalls.erase(std::remove(m_delayedCalls.begin(), m_delayedCalls.end(), nullptr), m_delayedCalls.end());
    m_delayedCalls.push_back(timer);
    timer->start(milliseconds);
}

void NBPDFView::cancelDelayedCalls()
{
    for (const QPointer<QTimer> &timer : m_delayedCalls) {
        if (timer) {
            timer->stop();
            timer->deleteLater();
        }
    }
    m_delayedCalls.clear();
}
