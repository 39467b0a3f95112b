#pragma once

#include "Model/NBContainerElement.h"
#include "Model/NBNotebook.h"

#include <QStringList>

// The names of a container's sections or pages, in order.
inline QStringList ChildNames(const NBElement &container)
{
    QStringList names;
    for (const std::shared_ptr<NBElement> &child : container.children())
        names.append(std::dynamic_pointer_cast<NBContainerElement>(child)->name());
    return names;
}

// The Undo command's title for the notebook's top step ("Undo Add Page").
inline QString UndoTitle(NBNotebook &notebook)
{
    QString title;
    notebook.undoManager()->validateState(true, &title);
    return title;
}
