#pragma once

#include <QObject>

class QSocketNotifier;

namespace platform {

// Tells when a volume is mounted or unmounted: the kernel marks its mount
// table (/proc/self/mounts) as changed, which is watched here. Main thread only.
class MountWatch : public QObject
{
    Q_OBJECT

public:
    explicit MountWatch(QObject *parent = nullptr);
    ~MountWatch() override;
    MountWatch(const MountWatch &) = delete;
    MountWatch &operator=(const MountWatch &) = delete;

    // Whether the mount table could be watched.
    bool watching() const { return m_notifier != nullptr; }

Q_SIGNALS:
    void mountsChanged();

private:
    void tableChanged();

    int m_descriptor = -1;
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace platform
