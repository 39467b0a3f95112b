#include "SystemVersion.h"

#include <QRegularExpression>
#include <QSysInfo>

#include <gtest/gtest.h>

TEST(SystemVersion, IsTheKernelRelease)
{
    const QString version = platform::SystemVersionString();
    EXPECT_EQ(version, QSysInfo::kernelVersion());
    // Dotted: at least a major and a minor number.
    EXPECT_TRUE(version.contains(QRegularExpression(QStringLiteral("^\\d+\\.\\d+"))))
        << version.toStdString();
}
