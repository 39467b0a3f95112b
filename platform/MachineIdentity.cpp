/*
 * Works out the identity by falling through its sources until one yields bytes. A hardware address
 * is returned as it stands, while a machine id or host name goes through a hash cut to the length
 * of an Ethernet address. The file reader turns a missing or unreadable file into empty bytes,
 * which the callers take as the sign to try the next source.
 */
#include "MachineIdentity.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <climits>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kLoopbackType = 772;  // ARPHRD_LOOPBACK
constexpr qsizetype kDerivedLength = 6;  // as long as an Ethernet address

QByteArray ReadTrimmed(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
}

// "aa:bb:cc:dd:ee:ff" as bytes; empty for a malformed or all-zero address.
QByteArray AddressBytes(const QByteArray &text)
{
    const QByteArray bytes = QByteArray::fromHex(text);
    // The hex decoder skips characters that are not hex digits, so the length tells malformed
    // text: six bytes need 6 * 3 - 1 = 17 characters. "aa:bb:zz" decodes to two bytes, which need
    // 5 characters and not 8, and is refused.
    if (bytes.isEmpty() || bytes.size() * 3 - 1 != text.size() || bytes.count('\0') == bytes.size())
        return QByteArray();
    return bytes;
}

QByteArray InterfaceAddress(const QString &networkFolder)
{
    // Sorted by name, so the choice does not hang on the order in which the folder lists its
    // entries.
    const QStringList names = QDir(networkFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System,
                                                            QDir::Name);
    for (const QString &name : names) {
        const QString folder = networkFolder + QLatin1Char('/') + name;
        // Virtual interfaces (bridges, tunnels, containers' pairs) have no device behind them.
        if (!QFileInfo::exists(folder + QStringLiteral("/device")) ||
            ReadTrimmed(folder + QStringLiteral("/type")).toInt() == kLoopbackType)
            continue;
        const QByteArray address = AddressBytes(ReadTrimmed(folder + QStringLiteral("/address")));
        if (!address.isEmpty())
            return address;
    }
    return QByteArray();
}

// Derived, not the secret itself: the machine id is not to be shown to others.
QByteArray Derived(const QByteArray &secret)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The prefix, like the cut below, is part of the result: changing either gives every computer
    // without a usable address a new identity.
    hash.addData(QByteArrayView("write_mutex computer identity:"));
    hash.addData(secret);
    return hash.result().left(kDerivedLength);
}

} // namespace

QByteArray MachineIdentityFrom(const QString &networkFolder, const QStringList &machineIdFiles,
                               const QByteArray &hostName)
{
    const QByteArray address = InterfaceAddress(networkFolder);
    if (!address.isEmpty())
        return address;
    for (const QString &file : machineIdFiles) {
        const QByteArray machineId = ReadTrimmed(file);
        if (!machineId.isEmpty())
            return Derived(machineId);
    }
    // An empty host name still hashes to six bytes, which keeps the result from ever being empty.
    return Derived(hostName);
}

QByteArray MachineIdentity()
{
    static const QByteArray identity = MachineIdentityFrom(
        QStringLiteral("/sys/class/net"),
        {QStringLiteral("/etc/machine-id"), QStringLiteral("/var/lib/dbus/machine-id")},
        HostName().value_or(QByteArray()));
    return identity;
}

std::optional<QByteArray> HostName()
{
    // Zeroed, and one byte longer than the size passed on, so a name that fills the space still
    // ends in a null.
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return std::nullopt;
    return QByteArray(name);
}

} // namespace platform
