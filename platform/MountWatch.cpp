#include "MountWatch.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

MountWatch::MountWatch(QObject *parent) : QObject(parent)
{
    m_descriptor = ::open("/proc/self/mounts", O_RDONLY | O_CLOEXEC);
    if (m_descriptor < 0)
        return;
    // A change of the table is an exceptional condition on the open file.
    m_notifier = new QSocketNotifier(m_descriptor, QSocketNotifier::Exception, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &MountWatch::tableChanged);
}

MountWatch::~MountWatch()
{
    delete m_notifier;
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

void MountWatch::tableChanged()
{
    // The mark is cleared by reading the table again from its start.
    char buffer[4096];
    ::lseek(m_descriptor, 0, SEEK_SET);
    while (::read(m_descriptor, buffer, sizeof buffer) > 0) {
    }
    Q_EMIT mountsChanged();
}

} // namespace platform
