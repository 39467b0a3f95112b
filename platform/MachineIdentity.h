#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

// Bytes that tell this computer from others, the same in every run: the
// hardware address of the first physical, non-loopback network interface in
// name order, else bytes derived from the machine id, else from the host name.
// Never empty. Worked out once per process.
QByteArray MachineIdentity();

// The same worked out from the given network-interface folder (as
// /sys/class/net), machine-id files (the first readable one counts) and host name.
QByteArray MachineIdentityFrom(const QString &networkFolder, const QStringList &machineIdFiles,
                               const QByteArray &hostName);

// The system's host name; none when it cannot be had.
std::optional<QByteArray> HostName();

} // namespace platform
