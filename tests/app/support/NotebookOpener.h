#pragma once

#include "Controllers/Q3FileController.h"
#include "Model/NBNotebook.h"

// Opens a container's notebook file as the test's own notebook, so that a
// test reads what the file controller wrote through a real notebook.
class NotebookOpener : public Q3NotebookMaker
{
public:
    explicit NotebookOpener(NBNotebook &notebook) : notebook(notebook) {}
    Q3ControlledNotebook *openNotebook(const std::shared_ptr<Q3FileController> &controller, const QString &,
                                       const BWFileLocator *, int32_t, const QStringList &, bool) override
    {
        notebook.setFileController(controller);
        return &notebook;
    }
    NBNotebook &notebook;
};
