/*
 * Packs dotted version text into one comparable number and keeps the system's version in two
 * globals, which are set together.
 */
#include "bwVersion.h"

#include "bwLeadingInteger.h"
#include "bwLog.h"

#include <QStringList>

uint32_t g_systemVersion = 0;
QString g_systemVersionString;

uint32_t EncodeDottedVersionNumber(const QString &version)
{
    const QStringList parts = version.split(QLatin1Char('.'));
    if (parts.size() < 2)
        return 0;
    // Summed in 64 bits, then cut to 32. "10.10.0" gives 655360 + 2560 + 0 = 0x0A0A00.
    int64_t value = int64_t{LeadingInteger(parts[0])} * 65536 + int64_t{LeadingInteger(parts[1])} * 256;
    if (parts.size() >= 3)
        value += LeadingInteger(parts[2]);
    return static_cast<uint32_t>(value);
}

void SetSystemVersion(const QString &version)
{
    uint32_t encoded = EncodeDottedVersionNumber(version);
    QString text = version;
    // "0.0" also encodes to 0 and so counts as unreadable.
    BW_ASSERT(encoded != 0, "Can't get system version", encoded = kUnknownSystemVersion;
              text = QStringLiteral("Unknown"));
    g_systemVersionString = text;
    g_systemVersion = encoded;
}
