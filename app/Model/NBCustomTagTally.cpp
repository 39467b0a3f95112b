#include "Model/NBCustomTagTally.h"

#include "Model/NBContainerElement.h"
#include "Model/NBElement.h"

void NBCustomTagTally::count(const NBElement &root)
{
    m_byElement.clear();
    m_uses.clear();
    add(root);
    m_counted = true;
}

void NBCustomTagTally::elementWritten(const NBElement &element)
{
    if (!m_counted || !dynamic_cast<const NBTaggedElement *>(&element))
        return;
    remove(element.guid());
    add(element);
}

void NBCustomTagTally::elementDeleted(const NBElement &element)
{
    if (!m_counted)
        return;
    remove(element.guid());
    for (const std::shared_ptr<NBElement> &child : element.children())
        elementDeleted(*child);
}

QSet<QString> NBCustomTagTally::guids() const
{
    QSet<QString> used;
    used.reserve(m_uses.size());
    for (auto use = m_uses.cbegin(); use != m_uses.cend(); ++use)
        used.insert(use.key());
    return used;
}

void NBCustomTagTally::add(const NBElement &element)
{
    if (const auto *tagged = dynamic_cast<const NBTaggedElement *>(&element)) {
        QSet<QString> tags;
        tagged->addCustomTagGuids(tags);
        if (!tags.isEmpty()) {
            for (const QString &tag : std::as_const(tags))
                ++m_uses[tag];
            m_byElement.insert(element.guid(), std::move(tags));
        }
        return;
    }
    for (const std::shared_ptr<NBElement> &child : element.children())
        add(*child);
}

void NBCustomTagTally::remove(const QString &elementGuid)
{
    const auto found = m_byElement.constFind(elementGuid);
    if (found == m_byElement.cend())
        return;
    for (const QString &tag : found.value())
        if (--m_uses[tag] == 0)
            m_uses.remove(tag);
    m_byElement.erase(found);
}
