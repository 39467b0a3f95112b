#include "host/LumaretObject.h"

void LumaretObject::release()
{
    // The last release must see every write made through the other references.
    if (m_references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

void RetainObject(LumaretObject *object)
{
    if (object)
        object->retain();
}

void ReleaseObject(LumaretObject *object)
{
    if (object)
        object->release();
}
