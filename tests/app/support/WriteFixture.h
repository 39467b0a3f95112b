#pragma once

#include "BWAlertService.h"
#include "ControllerFixture.h"
#include "IndependentQ3Reader.h"
#include "ScopedCoreApplication.h"
#include "StoredNotebookFixture.h"
#include "TestFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

// A new notebook file with its controller, the notebook model of
// StoredNotebookFixture.h behind it, an alert recorder and an event loop for
// the main-thread completions of work orders.
class WriteTestBase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_application.emplace();
        ASSERT_TRUE(m_folder.isValid());
        m_path = m_folder.filePath(QStringLiteral("Tom.HFquilo3"));
        SetQ3NotebookMaker(&m_maker);
        SetQ3NewNotebookMaker(&m_maker);
        BWAlertService::setSharedService(&m_alerts);
    }
    void TearDown() override
    {
        m_controller.reset();
        m_maker.notebooks.clear();
        BWAlertService::setSharedService(nullptr);
        SetQ3NewNotebookMaker(nullptr);
        SetQ3NotebookMaker(nullptr);
        m_application.reset();
    }

    // A new notebook file at m_path; its notebook in m_notebook.
    void makeNew()
    {
        m_controller = Q3FileController::controllerWithNewFile(m_path, kNotebookTypeUser);
        ASSERT_TRUE(m_controller) << m_log.records().join(QLatin1Char('\n')).toStdString();
        m_notebook = m_maker.notebooks.back().get();
    }
    // Closes the notebook and opens its file again.
    void reopen()
    {
        m_controller.reset();
        m_maker.notebooks.clear();
        QString guid;
        int32_t type = kNotebookTypeNone;
        m_controller = Q3FileController::controllerWithOldFile(m_path, nullptr, guid, type, true);
        ASSERT_TRUE(m_controller) << m_log.records().join(QLatin1Char('\n')).toStdString();
        m_notebook = m_maker.notebooks.back().get();
    }
    independent::Container read(const QString &path = QString())
    {
        QString error;
        const std::optional<QByteArray> bytes = ReadTestFile(path.isEmpty() ? m_path : path);
        std::optional<independent::Container> container =
            bytes ? independent::Read(*bytes, &error) : std::nullopt;
        EXPECT_TRUE(container) << error.toStdString();
        return container.value_or(independent::Container());
    }
    bool commit()
    {
        BWError error;
        const bool committed = m_controller->commit(true, &error);
        EXPECT_TRUE(committed) << error.failureReason.toStdString();
        return committed;
    }
    static QByteArray Key(const std::shared_ptr<NBElement> &element) { return element->guid().toLatin1(); }

    std::optional<ScopedCoreApplication> m_application;
    QTemporaryDir m_folder;
    QString m_path;
    StoredNotebookMaker m_maker;
    AlertRecorder m_alerts;
    LogCapture m_log;
    std::shared_ptr<Q3FileController> m_controller;
    StoredNotebook *m_notebook = nullptr;
};
