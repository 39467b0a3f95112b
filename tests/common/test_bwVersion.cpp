/*
 * Checks that setting the system version updates both the number and the text, or puts both to
 * their unknown values and logs one assertion.
 */
#include "LogCapture.h"
#include "bwVersion.h"

#include <gtest/gtest.h>

TEST(SetSystemVersion, EncodesTheTextOrFallsBackToUnknown)
{
    struct Case {
        QString text;
        uint32_t version;
        QString versionString;
    };
    // "12" has no second part and "0.0" adds up to 0, and neither counts as a version. In
    // "6.1.0-18-amd64" the third part reads as 0, while the full text is kept as the string.
    const Case cases[] = {
        {QStringLiteral("6.1.0-18-amd64"), 0x060100, QStringLiteral("6.1.0-18-amd64")},
        {QStringLiteral("10.12.6"), 0x0A0C06, QStringLiteral("10.12.6")},
        {QString(), kUnknownSystemVersion, QStringLiteral("Unknown")},
        {QStringLiteral("12"), kUnknownSystemVersion, QStringLiteral("Unknown")},
        {QStringLiteral("0.0"), kUnknownSystemVersion, QStringLiteral("Unknown")},
    };
    // Both globals are shared by the whole process, so they are saved here and put back at the end
    // for the sake of other tests.
    const uint32_t savedVersion = g_systemVersion;
    const QString savedString = g_systemVersionString;
    for (const Case &c : cases) {
        LogCapture capture;
        SetSystemVersion(c.text);
        EXPECT_EQ(g_systemVersion, c.version) << c.text.toStdString();
        EXPECT_EQ(g_systemVersionString, c.versionString);
        const bool unknown = c.version == kUnknownSystemVersion;
        EXPECT_EQ(capture.assertions(),
                  unknown ? QStringList{"Can't get system version"} : QStringList())
            << c.text.toStdString();
    }
    g_systemVersion = savedVersion;
    g_systemVersionString = savedString;
}
