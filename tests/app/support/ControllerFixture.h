#pragma once

#include "BWAlertService.h"
#include "ContainerFixture.h"
#include "Controllers/Q3FileController.h"
#include "LogCapture.h"
#include "TestNotebookMaker.h"
#include "TestFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <vector>

// The user that file-controller tests play: an alert service that records
// each alert and answers with the next scripted button (0 when none is left).

class AlertRecorder : public BWAlertService
{
public:
    struct Alert {
        QString message;
        QString moreInfo;
        QStringList buttons;
    };

    int32_t giveAlertMessage(const QString &message, const QString &moreInfo, const QStringList &buttons,
                             bool *) override
    {
        alerts.push_back({message, moreInfo, buttons});
        if (answers.empty())
            return 0;
        const int32_t answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::vector<Alert> alerts;
    std::deque<int32_t> answers;
};

class ControllerTestBase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_path = m_folder.filePath(QStringLiteral("Tom.HFquilo3"));
        SetQ3NotebookMaker(&m_maker);
        BWAlertService::setSharedService(&m_alerts);
    }
    void TearDown() override
    {
        BWAlertService::setSharedService(nullptr);
        SetQ3NotebookMaker(nullptr);
    }

    // Writes the bytes as the notebook file and opens it as the type.
    std::shared_ptr<Q3FileController> open(const QByteArray &bytes, int32_t type = kNotebookTypeNone)
    {
        EXPECT_TRUE(WriteTestFile(m_path, bytes));
        m_type = type;
        m_guid.clear();
        return Q3FileController::controllerWithOldFile(m_path, nullptr, m_guid, m_type, true);
    }

    // The records "<message> -- <path>" that a failed open logs.
    bool loggedFailure(const QString &message) const
    {
        return m_log.records().contains(message + QStringLiteral(" -- ") + m_path);
    }

    QTemporaryDir m_folder;
    QString m_path;
    TestNotebookMaker m_maker;
    AlertRecorder m_alerts;
    LogCapture m_log;
    QString m_guid;
    int32_t m_type = 0;
};
