#pragma once

#include <QString>

namespace platform {

// Linux keeps at most 15 bytes of a thread's name; the full name is kept in
// thread-local storage as well so that log records always show it whole.
inline constexpr int kMaxOsThreadNameBytes = 15;

// Names the calling thread: the full name in thread-local storage and on the
// thread's QThread object, a prefix cut at a character boundary in the kernel.
void SetCurrentThreadName(const QString &name);

// The calling thread's full name as set by SetCurrentThreadName or given to its
// QThread; empty when it has none.
QString CurrentThreadName();

// The name the kernel holds for the calling thread.
QString CurrentOsThreadName();

// True on the process's initial thread.
bool IsMainThread();

// The longest prefix of the UTF-8 form of the name that fits the kernel's limit
// without splitting a character.
QByteArray OsThreadName(const QString &name);

} // namespace platform
