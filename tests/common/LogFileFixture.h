#pragma once

#include "BWLogger.h"
#include "ScopedEnvironment.h"
#include "TestFiles.h"
#include "bwCalendar.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The length of a record's stamp, "2024-03-09 14:05:59 com.harrowfen.quilo ".
inline constexpr qsizetype kStampLength = 40;

// Points the log file into a temporary folder (the logger opens it again at
// the next record) and closes it at the end.
class LogFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        EnsureCalendar();
        m_environment.set("XDG_STATE_HOME", m_folder.path());
        BWLogger::sharedInstance().shutDown();
        m_path = m_folder.filePath(QStringLiteral("Harrowfen/com.harrowfen.quilo.log"));
    }
    void TearDown() override { BWLogger::sharedInstance().shutDown(); }

    QByteArray content() const { return ReadTestFile(m_path).value_or(QByteArray()); }

    // The stamp of a record: local date and time and the bundle identifier.
    static const QRegularExpression &stamp()
    {
        static const QRegularExpression pattern(
            QStringLiteral("^(\\d{4})-(\\d\\d)-(\\d\\d) (\\d\\d):(\\d\\d):(\\d\\d) com\\.harrowfen\\.quilo "));
        return pattern;
    }

    QTemporaryDir m_folder;
    ScopedEnvironment m_environment;
    QString m_path;
};
