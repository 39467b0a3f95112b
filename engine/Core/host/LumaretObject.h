#pragma once

#include <atomic>
#include <cstdint>

// A counted reference that the engine's plain records hold (a picture's image,
// path and name and the data cached from them). It starts with one reference,
// owned by whoever made it, and deletes itself when the last one is released.
class LumaretObject
{
public:
    LumaretObject() = default;
    LumaretObject(const LumaretObject &) = delete;
    LumaretObject &operator=(const LumaretObject &) = delete;

    void retain() { m_references.fetch_add(1, std::memory_order_relaxed); }
    void release();

protected:
    virtual ~LumaretObject() = default;

private:
    std::atomic<uint32_t> m_references{1};
};

// Null-safe forms for record fields.
void RetainObject(LumaretObject *object);
void ReleaseObject(LumaretObject *object);
