#pragma once

#include <cstddef>
#include <memory>
#include <utility>

class NBElement;

// The file reference is taken or given up by an element: its notebook's next
// commit checks whether anything still uses it (NBFileRef.cpp).
void FileRefUseMayHaveChanged(const NBElement *fileRef);

// An element's hold on a file reference (a note's data, a file note's
// preview). Every change of what it holds, a copy included, reports the
// reference given up and the one taken, so that a commit checks only the
// references whose use may have changed. A hold that ends with its element
// reports nothing: a deleted element's references are reported by the
// deletion, and a closing notebook commits nothing more.
class NBFileRefHold
{
public:
    NBFileRefHold() = default;
    NBFileRefHold(const NBFileRefHold &other) : m_ref(other.m_ref) { FileRefUseMayHaveChanged(m_ref.get()); }
    NBFileRefHold &operator=(const NBFileRefHold &other)
    {
        set(other.m_ref);
        return *this;
    }
    NBFileRefHold &operator=(std::shared_ptr<NBElement> ref)
    {
        set(std::move(ref));
        return *this;
    }

    const std::shared_ptr<NBElement> &ref() const { return m_ref; }
    operator const std::shared_ptr<NBElement> &() const { return m_ref; }
    NBElement *get() const { return m_ref.get(); }
    NBElement *operator->() const { return m_ref.get(); }
    explicit operator bool() const { return m_ref != nullptr; }
    bool operator==(std::nullptr_t) const { return m_ref == nullptr; }
    void reset() { set(nullptr); }

private:
    void set(std::shared_ptr<NBElement> ref)
    {
        if (ref == m_ref)
            return;
        FileRefUseMayHaveChanged(m_ref.get());
        m_ref = std::move(ref);
        FileRefUseMayHaveChanged(m_ref.get());
    }

    std::shared_ptr<NBElement> m_ref;
};
