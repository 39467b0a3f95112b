#include "bwThread.h"

#include "ThreadIdentity.h"

uint8_t *GetBWThreadStorage()
{
    // Thread-local storage is created once per thread, so no lock is needed.
    thread_local uint8_t storage[kBWThreadStorageSize] = {};
    return storage;
}

void SetThreadName(const QString &name)
{
    if (name.isNull())
        return;
    platform::SetCurrentThreadName(name);
}
