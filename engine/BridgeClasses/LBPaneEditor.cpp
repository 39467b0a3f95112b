/*
 * Ties an editor to one document and one pane, which must exist.
 */
#include "LBPaneEditor.h"

#include "LBDocument.h"

#include "bwLog.h"

LBPaneEditor::LBPaneEditor(LBDocument &document, Pane *pane)
    : m_document(document), m_lumaretDoc(document.lumaretDoc()), m_pane(pane)
{
    BW_ASSERT(pane, "Editor without a pane");
}
