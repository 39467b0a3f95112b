#pragma once

#include <QHash>
#include <QSet>
#include <QString>

class NBElement;

// The custom tags a notebook's zidir use, kept up to date as zidir are
// written and deleted. The notebook's record names them on every commit;
// walking the whole notebook each time would make a commit cost grow with
// the notebook.
class NBCustomTagTally
{
public:
    bool counted() const { return m_counted; }
    // Counts the tree under the root anew.
    void count(const NBElement &root);
    // A zidir's tags as it is written now replace what it used before.
    void elementWritten(const NBElement &element);
    // The element and what lies below it use no tags any more.
    void elementDeleted(const NBElement &element);
    QSet<QString> guids() const;

private:
    void add(const NBElement &element);
    void remove(const QString &elementGuid);

    QHash<QString, QSet<QString>> m_byElement;  // only zidir that use custom tags
    QHash<QString, int> m_uses;
    bool m_counted = false;
};
