#include "Views/NBPageView.h"

#include "Controllers/NBPrefController.h"
#include "LBTextServices.h"
#include "Model/NBFindOperation.h"
#include "Model/NBLumaretDocument.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBTextNote.h"
#include "NotificationCenter.h"
#include "find/find.h"
#include "OtherSources/uiUtilities.h"
#include "Views/NBPDFNoteView.h"
#include "Views/NBPageViewOwner.h"
#include "knots/knot.h"

#include <QLocale>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>

// While a text note is typed, its text is scanned in the background for
// links typed as plain text, for misspelt words and for its word count.
// Each edit stops the work before the text changes and starts it again
// once typing pauses; the work runs on the page view's own queue (lent to
// the document). Stopping cancels each document's work and waits for it, so that
// the text can be changed or saved safely afterwards.

namespace {

// Longer than the gap between two keys of a steady typist.
constexpr int kBackgroundPauseMs = 400;

// The text note being typed that may have background work: not a title,
// not locked, on a page whose containers are not locked.
NBTextNote *BackgroundNote(const std::shared_ptr<NBNote> &typing)
{
    auto *text = dynamic_cast<NBTextNote *>(typing.get());
    if (!text || text->noteType() != kNoteTypeText || text->locked() || AnyContainerLock(text))
        return nullptr;
    return text;
}

} // namespace

void NBPageView::startBackgroundTasks()
{
    if (m_blockBackground)
        return;
    NBTextNote *note = BackgroundNote(typingNote());
    NBLumaretDocument *document = note ? note->document() : nullptr;
    if (!document)
        return;
    const NBPrefController &preferences = NBPrefController::sharedInstance();
    LBTextServices *services = CurrentLBTextServices();
    if (preferences.smartLinks())
        services->restartLinkScan(document);
    if (!note->suppressSpelling() && preferences.checkSpelling())
        services->startBackgroundSpellCheck(document);
    if (!preferences.showWordCount())
        return;
    LumaretDoc *engine = document->lumaretDoc();
    const int32_t start = engine ? KnotLimitCp(engine, 0) : 0;
    const int32_t end = engine ? engine->userLength : 0;
    if (std::unique_ptr<LBBackgroundOperation> count = services->wordCountOperation(
            document, start, end, this, [this](const QVariantMap &report) { updateWordCount(report); }))
        document->startOperation(std::move(count));
}

void NBPageView::scheduleBackgroundTasks()
{
    if (!m_backgroundPause) {
        m_backgroundPause = std::make_unique<QTimer>();
        m_backgroundPause->setSingleShot(true);
        m_backgroundPause->setInterval(kBackgroundPauseMs);
        connect(m_backgroundPause.get(), &QTimer::timeout, this, &NBPageView::startBackgroundTasks);
    }
    m_backgroundPause->start();
}

bool NBPageView::backgroundTasksScheduled() const
{
    return m_backgroundPause && m_backgroundPause->isActive();
}

void NBPageView::stopBackgroundTasks()
{
    if (m_backgroundPause)
        m_backgroundPause->stop();
    if (!m_operationQueue)
        return;
    // A document's operations must end through the document, which waits for
    // them: taken off the queue unseen they would never report their end.
    for (LBDocument *document : m_queueBorrowers) {
        if (LBDocument::isDocument(document) && document->operationQueue() == m_operationQueue.get())
            document->cancelOperations();
    }
    // A search of a PDF's own copy that has not started yet is dropped; one
    // under way delivers only while its search is still the current one. The
    // queue is not waited for as a whole: that ends its threads, and every
    // key typed would start them anew.
    m_operationQueue->clear();
}

void NBPageView::startBackgroundSearch()
{
    clearFindResults();
    if (!m_page)
        return;
    for (const std::shared_ptr<NBNote> &note : m_page->notes()) {
        if (auto *pdf = qobject_cast<NBPDFNoteView *>(noteView(note.get())))
            pdf->startBackgroundSearch();
    }
    const NBPrefController &preferences = NBPrefController::sharedInstance();
    NBFindOperation find(m_page->notes());
    find.setString(preferences.searchString());
    find.setSearchOptions((preferences.wholeWords() ? kFindWholeWords : 0) |
                          (preferences.ignoreCase() ? kFindIgnoreCase : 0));
    find.start();
}

void NBPageView::lendOperationQueue(NBLumaretDocument &document)
{
    std::erase_if(m_queueBorrowers, [](LBDocument *borrower) { return !LBDocument::isDocument(borrower); });
    document.setOperationQueue(operationQueue());
    if (std::find(m_queueBorrowers.begin(), m_queueBorrowers.end(), &document) == m_queueBorrowers.end())
        m_queueBorrowers.push_back(&document);
}

void NBPageView::returnOperationQueue()
{
    stopBackgroundTasks();
    for (LBDocument *document : m_queueBorrowers) {
        if (LBDocument::isDocument(document) && document->operationQueue() == m_operationQueue.get())
            document->setOperationQueue(nullptr);
    }
    m_queueBorrowers.clear();
}

void NBPageView::installTableNote(const std::function<void()> &install)
{
    stopBackgroundTasks();
    m_blockBackground = true;
    install();
    m_blockBackground = false;
    startBackgroundTasks();
}

QThreadPool *NBPageView::operationQueue()
{
    if (!m_operationQueue)
        m_operationQueue = std::make_unique<QThreadPool>();
    return m_operationQueue.get();
}

QString WordCountText(int64_t characters, int64_t words, const QLocale &locale)
{
    const QString chars = characters == 1 ? QStringLiteral("1 char \u2014 ")
                                          : QStringLiteral("%1 chars \u2014 ").arg(locale.toString(characters));
    const QString wordText = words == 1 ? QStringLiteral("1 word") : QStringLiteral("%1 words").arg(locale.toString(words));
    return chars + wordText;
}

void NBPageView::updateWordCount(const QVariantMap &report)
{
    if (!typingNote())
        return;
    const QString text = WordCountText(report.value(QStringLiteral("character")).toLongLong(),
                                       report.value(QStringLiteral("word")).toLongLong(), QLocale());
    platform::NotificationCenter::defaultCenter().postNotification(
        QStringLiteral("hfquilo.wordCount"), m_owner ? m_owner->notebookWindow() : nullptr,
        {{QStringLiteral("count"), text}});
}

void NBPageView::clearSpellingExcept(const NBNote *keep)
{
    if (!m_page)
        return;
    LBTextServices *services = CurrentLBTextServices();
    for (const std::shared_ptr<NBNote> &note : m_page->notes()) {
        auto *text = dynamic_cast<NBTextNote *>(note.get());
        if (text && text != keep && text->document())
            services->clearSpelling(text->document());
    }
}
