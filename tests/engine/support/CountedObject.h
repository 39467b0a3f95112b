#pragma once

#include "host/LumaretObject.h"

// An object a test hands to documents, counting the live ones so that the test
// sees references kept and released.
class CountedObject : public LumaretObject
{
public:
    static inline int live = 0;
    CountedObject() { ++live; }

protected:
    ~CountedObject() override { --live; }
};
