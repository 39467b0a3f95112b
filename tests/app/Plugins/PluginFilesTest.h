#pragma once

#include "LogCapture.h"
#include "TestFiles.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The plug-ins' tests write the files the readers open into a folder of
// their own, and catch what the readers log.
class PluginFilesTest : public ::testing::Test
{
protected:
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = folder.filePath(name);
        EXPECT_TRUE(WriteTestFile(path, bytes));
        return path;
    }

    QTemporaryDir folder;
    LogCapture log;
};
