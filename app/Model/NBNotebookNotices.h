#pragma once

#include <QString>
#include <QVariantMap>

class NBNotebook;

// Posts a change notice of the notebook: the object and {"notebook": the
// notebook} (no details without one), at once or, when idle, queued for the
// next idle moment and merged with others of the same name and object.
void NotifyNotebookChange(NBNotebook *notebook, void *object, const QString &name, bool idle);
// The notebook a change notice names; null when it names none.
NBNotebook *NotebookOfNotice(const QVariantMap &userInfo);
