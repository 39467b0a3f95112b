#pragma once

#include "BWFileSystem.h"
#include "TestFiles.h"
#include "bwCalendar.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

// A temporary folder for the zip tests, under the usual file-creation mask
// (022), with the library's calendar set as the kernel sets it at launch.
class ZipFixture : public ::testing::Test
{
public:
    static uint32_t permissionsOf(const QString &item)
    {
        struct stat status {};
        return lstat(QFile::encodeName(item).constData(), &status) == 0 ? status.st_mode & 07777 : 0xFFFFFFFF;
    }

protected:
    void SetUp() override
    {
        EnsureCalendar();
        m_previousMask = umask(022);
        ASSERT_TRUE(m_folder.isValid());
    }
    void TearDown() override { umask(m_previousMask); }

    QString path(const QString &relative) const { return m_folder.path() + QLatin1Char('/') + relative; }

    // Makes a file with the text and, when given, the modification date.
    QString makeFile(const QString &relative, const QByteArray &bytes, const QDateTime &date = QDateTime()) const
    {
        const QString file = path(relative);
        EXPECT_TRUE(WriteTestFile(file, bytes));
        if (date.isValid()) {
            const struct utimbuf times = {time_t(date.toSecsSinceEpoch()), time_t(date.toSecsSinceEpoch())};
            EXPECT_EQ(utime(QFile::encodeName(file).constData(), &times), 0);
        }
        return file;
    }

    static bool isGuidName(const QString &name)
    {
        static const QRegularExpression guid(QStringLiteral("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"));
        return guid.match(name).hasMatch();
    }

    QTemporaryDir m_folder;
    BWFileSystem &m_files = BWFileSystem::defaultFileSystem();

private:
    mode_t m_previousMask = 022;
};
