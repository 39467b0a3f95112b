#pragma once

#include "BWAlertService.h"
#include "ContainerFixture.h"
#include "Controllers/Q3FileController.h"
#include "LogCapture.h"
#include "TestFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

// The notebooks and the user that file-controller tests play: a notebook maker
// whose notebooks hold their controllers, and an alert service that records
// each alert and answers with the next scripted button (0 when none is left).

class TestControlledNotebook : public Q3ControlledNotebook
{
public:
    explicit TestControlledNotebook(QString guid) : guid(std::move(guid)) {}
    Q3FileController *fileController() const override { return controller.get(); }
    std::shared_ptr<Q3FileController> sharedFileController() const override { return controller; }
    void setFileController(std::shared_ptr<Q3FileController> newController) override
    {
        controller = std::move(newController);
    }
    QString notebookPath() const override { return path; }
    void setNotebookPath(const QString &newPath) override { path = newPath; }
    void setName(const QString &newName) override { name = newName; }
    bool hasLockReason() const override { return lockReason; }

    QString guid;
    std::shared_ptr<Q3FileController> controller;
    QString path;
    QString name;
    bool lockReason = false;
};

class TestNotebookMaker : public Q3NotebookMaker
{
public:
    struct Call {
        QString guid;
        int32_t type;
        QStringList fileRefGuids;
    };

    Q3ControlledNotebook *openNotebook(const std::shared_ptr<Q3FileController> &controller, const QString &guid,
                                       const BWFileLocator *, int32_t type, const QStringList &fileRefGuids,
                                       bool) override
    {
        calls.push_back({guid, type, fileRefGuids});
        for (const auto &open : notebooks)
            if (open->guid == guid)
                return open.get();
        auto &notebook = notebooks.emplace_back(std::make_unique<TestControlledNotebook>(guid));
        notebook->setFileController(controller);
        return notebook.get();
    }

    std::vector<Call> calls;
    std::vector<std::unique_ptr<TestControlledNotebook>> notebooks;
};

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
