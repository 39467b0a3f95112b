/*
 * Hands this pane's searches for text and for broken links to the current text services object and
 * returns its answer; when there is none, the assert makes the call return false.
 */
#include "LBPaneEditor.h"

#include "LBDocument.h"
#include "LBTextServices.h"

#include "bwLog.h"

bool LBPaneEditor::performFind(bool flag, bool forward)
{
    LBTextServices *services = CurrentLBTextServices();
    BW_ASSERT(services, "No text services", return false);
    return forward ? services->findNext(&m_document, m_pane, flag ? 1 : 0)
                   : services->findPrevious(&m_document, m_pane, 0);
}

bool LBPaneEditor::findBrokenLink(bool forward)
{
    LBTextServices *services = CurrentLBTextServices();
    BW_ASSERT(services, "No text services", return false);
    return services->findBrokenLink(&m_document, m_pane, forward);
}
