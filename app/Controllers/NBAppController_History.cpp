/*
 * Maintains the page edit history, newest entry last, and passes saved user notebooks to the
 * recent files list. An edit moves its page's entry to the end or appends a new one, and trimming
 * takes the oldest from the front. Refreshing rebuilds records without changing their order.
 */
#include "Controllers/NBAppController.h"

#include "Controllers/NBPrefController.h"
#include "Core/search.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "bwFileSupportCore.h"
#include "bwLog.h"
#include "bwUISupport.h"

#include <algorithm>

void NBAppController::noteRecentPageEdit(const QString &pageGuid)
{
    NBSection *section = nullptr;
    NBNotebook *notebook = nullptr;
    if (!m_manager->findPage(pageGuid, &section, &notebook) || !section || !notebook)
        return;
    // The section's open password is its own, else its notebook's: a page
    // under either stays out even while unlocked.
    if (notebook->isLocked() || !section->openPassword().isEmpty())
        return;
    const QString guidKey = QStringLiteral("guid");
    // Searching from the end finds a page edited repeatedly at the first look. Editing A in [A, B,
    // C] gives [B, C, A], with A's record moved as it was, not rebuilt.
    for (qsizetype index = m_pageEditHistory.size() - 1; index >= 0; --index) {
        if (m_pageEditHistory.at(index).toMap().value(guidKey).toString() != pageGuid)
            continue;
        if (index != m_pageEditHistory.size() - 1)
            m_pageEditHistory.move(index, m_pageEditHistory.size() - 1);
        return;
    }
    const NBFoundPage record = NewFoundPageDict(pageGuid);
    if (record.isEmpty()) {
        LogString("Page not found");
        return;
    }
    // 100 is a floor: a preference of 20 still keeps 100, while 250 keeps 250.
    const qsizetype limit = qsizetype(std::max<uint64_t>(100, preferences().countOfRecentPages()));
    const bool full = m_pageEditHistory.size() >= limit;
    m_pageEditHistory.append(record);
    // Usually drops one entry, but after the limit falls from 250 to 100, a full list of 250 loses
    // 151 here.
    if (full)
        m_pageEditHistory.remove(0, m_pageEditHistory.size() - limit);
}

void NBAppController::noteRecentNotebook(NBNotebook &notebook)
{
    if (notebook.notebookType() == kNotebookTypeUser && !IsTempFile(notebook.notebookPath()))
        AddFileToRecents(notebook.notebookPath());
}

void NBAppController::refreshPageEditHistory()
{
    for (qsizetype index = m_pageEditHistory.size() - 1; index >= 0; --index) {
        const NBFoundPage fresh =
            NewFoundPageDict(m_pageEditHistory.at(index).toMap().value(QStringLiteral("guid")).toString());
        // A page that yields no record keeps its old entry instead of being removed.
        if (!fresh.isEmpty())
            m_pageEditHistory[index] = fresh;
    }
}
