/*
 * Checks how a machine's identity is chosen: a physical network interface's address first, then
 * bytes derived from a machine id file, then bytes derived from the host name. The tests of that
 * order build an interface tree and id files in a temporary folder and pass the paths in, so the
 * real hardware doesn't affect them. The remaining tests ask the running system and so check only
 * general properties of the answer.
 */
#include "MachineIdentity.h"
#include "UserAccount.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

class NetworkFolder
{
public:
    // An interface folder as the kernel shows it; physical ones have a device.
    void add(const char *name, const char *address, int type, bool physical)
    {
        const QString folder = path() + QLatin1Char('/') + QString::fromUtf8(name);
        // mkpath creates the parents too, so one call makes both the interface folder and the
        // "device" entry that marks it as physical.
        QDir().mkpath(folder + (physical ? QStringLiteral("/device") : QString()));
        write(folder + QStringLiteral("/address"), QByteArray(address) + '\n');
        write(folder + QStringLiteral("/type"), QByteArray::number(type) + '\n');
    }
    QString path() const { return m_root.filePath(QStringLiteral("net")); }
    QString file(const char *name, const QByteArray &content)
    {
        // Beside "net", not inside it, so an id file is never listed as an interface.
        const QString filePath = m_root.filePath(QString::fromUtf8(name));
        write(filePath, content);
        return filePath;
    }

private:
    static void write(const QString &path, const QByteArray &content)
    {
        // A failed ASSERT_TRUE returns from write() only; the calling test goes on.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QTemporaryDir m_root;
};

} // namespace

TEST(MachineIdentity, IsTheFirstPhysicalInterfacesAddress)
{
    NetworkFolder net;
    net.add("lo", "00:00:00:00:00:00", 772, false);
    net.add("docker0", "02:42:ac:11:00:01", 1, false);
    net.add("wlan0", "10:20:30:40:50:60", 1, true);
    net.add("eth1", "00:00:00:00:00:00", 1, true);
    // Added last yet expected: lo and docker0 have no device, eth1 has an all-zero address, and
    // eth0 wins over the equally usable wlan0, as it would in name order.
    net.add("eth0", "a4:83:e7:01:02:03", 1, true);
    // The id file is empty, so the expected bytes can only come from an interface.
    const QStringList noIds{net.file("none", QByteArray())};
    EXPECT_EQ(platform::MachineIdentityFrom(net.path(), noIds, "host"), QByteArray::fromHex("a483e7010203"));
}

TEST(MachineIdentity, IsDerivedFromTheMachineIdWithoutAPhysicalInterface)
{
    NetworkFolder net;
    net.add("lo", "00:00:00:00:00:00", 772, false);
    net.add("veth1", "02:42:ac:11:00:01", 1, false);
    const QString id = net.file("machine-id", "3d1219c7c4c5404aaa1f6d2a48adfda4\n");
    const QString otherId = net.file("other-id", "0123456789abcdef0123456789abcdef\n");
    const QString missing = net.path() + QStringLiteral("/missing");

    // The unreadable path comes first: the search has to go on to the next id file.
    const QByteArray identity = platform::MachineIdentityFrom(net.path(), {missing, id}, "host");
    EXPECT_EQ(identity.size(), 6);
    // The raw id must not show through in the identity.
    EXPECT_FALSE(identity.contains(QByteArray::fromHex("3d1219c7")));
    // With an id at hand the host name has no influence.
    EXPECT_EQ(platform::MachineIdentityFrom(net.path(), {id}, "other host"), identity) << "stable";
    EXPECT_NE(platform::MachineIdentityFrom(net.path(), {otherId}, "host"), identity);

    // Nothing else left: the host name, never nothing.
    const QByteArray fromHost = platform::MachineIdentityFrom(net.path(), {missing}, "studio");
    EXPECT_EQ(fromHost.size(), 6);
    EXPECT_NE(fromHost, platform::MachineIdentityFrom(net.path(), {missing}, "attic"));
    // No interface folder, no id and an empty host name still have to give some identity.
    EXPECT_FALSE(platform::MachineIdentityFrom(missing, {missing}, QByteArray()).isEmpty());
}

TEST(MachineIdentity, IsKeptForTheProcess)
{
    EXPECT_FALSE(platform::MachineIdentity().isEmpty());
    EXPECT_EQ(platform::MachineIdentity(), platform::MachineIdentity());
}

TEST(UserAccount, HasAFullNameWithoutCommas)
{
    const QString name = platform::FullUserName();
    EXPECT_FALSE(name.isEmpty());
    EXPECT_FALSE(name.contains(QLatin1Char(',')));
}
