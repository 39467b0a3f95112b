#include "ThreadIdentity.h"

#include <QThread>

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

namespace {
thread_local QString t_threadName;
}

QByteArray OsThreadName(const QString &name)
{
    QByteArray utf8 = name.toUtf8();
    if (utf8.size() <= kMaxOsThreadNameBytes)
        return utf8;
    qsizetype cut = kMaxOsThreadNameBytes;
    // Step back over continuation bytes (10xxxxxx) so no character is split.
    while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80)
        --cut;
    utf8.truncate(cut);
    return utf8;
}

void SetCurrentThreadName(const QString &name)
{
    t_threadName = name;
    if (QThread *thread = QThread::currentThread())
        thread->setObjectName(name);
    pthread_setname_np(pthread_self(), OsThreadName(name).constData());
}

QString CurrentThreadName()
{
    if (!t_threadName.isEmpty())
        return t_threadName;
    // A QThread named before it started has no thread-local name of ours.
    if (QThread *thread = QThread::currentThread())
        return thread->objectName();
    return QString();
}

QString CurrentOsThreadName()
{
    char buffer[kMaxOsThreadNameBytes + 1] = {};
    if (pthread_getname_np(pthread_self(), buffer, sizeof buffer) != 0)
        return QString();
    return QString::fromUtf8(buffer);
}

bool IsMainThread()
{
    // On Linux the initial thread's id is the process id.
    return static_cast<pid_t>(syscall(SYS_gettid)) == getpid();
}

} // namespace platform
