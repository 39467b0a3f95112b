#pragma once

#include "Model/NBNotebookRegistry.h"

#include <QString>

// The open notebooks are one notebook, for the life of the object: elements
// that lost their parent, and links, find their notebook in it.
class OneOpenNotebook : public NBOpenNotebooks
{
public:
    explicit OneOpenNotebook(NBNotebookRegistry &notebook) : m_notebook(notebook) { SetOpenNotebooks(this); }
    ~OneOpenNotebook() override { SetOpenNotebooks(nullptr); }
    OneOpenNotebook(const OneOpenNotebook &) = delete;
    OneOpenNotebook &operator=(const OneOpenNotebook &) = delete;
    NBNotebookRegistry *notebookForElementGuid(const QString &guid) override
    {
        return m_notebook.elementForGuid(guid, 0) ? &m_notebook : nullptr;
    }

private:
    NBNotebookRegistry &m_notebook;
};
