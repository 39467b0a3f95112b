#pragma once

#include "BWPreferences.h"
#include "BWXmlEncoder.h"
#include "ControllerFixture.h"
#include "ElementRecords.h"
#include "Controllers/NBNotebookManager.h"
#include "Core/fileSupport.h"
#include "LogCapture.h"
#include "Model/NBNotebook.h"
#include "ScopedCoreApplication.h"
#include "ScopedEnvironment.h"
#include "TestModelSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>

// The application shell as far as the model asks it: the notebook given is
// the frontmost window's while the shell lives.
class CurrentNotebookShell : public NBNotebookManagerShell
{
public:
    CurrentNotebookShell(NBNotebookManager &manager, NBNotebook *current) : m_manager(manager), m_current(current)
    {
        manager.setShell(this);
    }
    ~CurrentNotebookShell() override { m_manager.setShell(nullptr); }
    CurrentNotebookShell(const CurrentNotebookShell &) = delete;
    CurrentNotebookShell &operator=(const CurrentNotebookShell &) = delete;
    NBNotebook *currentNotebook() const override { return m_current; }

private:
    NBNotebookManager &m_manager;
    NBNotebook *m_current;
};

// A notebook manager of its own over a home, XDG folders and preferences in a
// temporary folder, with alerts recorded and the notebook folder made.
class ManagerTest : public ::testing::Test
{
protected:
    struct Folders {
        Folders()
        {
            environment.set("HOME", home.path());
            for (const auto &[variable, name] : {std::pair{"XDG_DATA_HOME", "data"}, std::pair{"XDG_CACHE_HOME", "cache"},
                                                 std::pair{"XDG_CONFIG_HOME", "config"},
                                                 std::pair{"XDG_STATE_HOME", "state"}})
                environment.set(variable, home.filePath(QString::fromLatin1(name)));
        }
        QTemporaryDir home;
        ScopedEnvironment environment;
    };

    void SetUp() override
    {
        ASSERT_TRUE(folders.home.isValid());
        BWAlertService::setSharedService(&alerts);
        ASSERT_TRUE(manager.identifyNotebookFolder());
        notebookFolder = NotebookFolderPath();
    }
    void TearDown() override { BWAlertService::setSharedService(nullptr); }

    QString notebookPath(const QString &name) const { return notebookFolder + u'/' + name + QStringLiteral(".HFquilo3"); }

    // A new notebook file at the path, open in the manager.
    std::shared_ptr<NBNotebook> makeNotebook(const QString &path, int32_t type = kNotebookTypeUser)
    {
        std::shared_ptr<NBNotebook> notebook = manager.createNotebookFile(path, type);
        if (notebook)
            manager.addNotebook(notebook);
        return notebook;
    }

    // The GUID of a new notebook file made at the path and closed again.
    QString madeAndClosed(const QString &path)
    {
        std::shared_ptr<NBNotebook> notebook = makeNotebook(path);
        if (!notebook)
            return QString();
        const QString guid = notebook->guid();
        manager.closeNotebookCore(notebook.get());
        return guid;
    }

    // Lets the idle work of the event loop run (deferred element saves).
    static void runIdle()
    {
        for (int pass = 0; pass < 3; ++pass)
            QCoreApplication::processEvents();
    }

    Folders folders;
    ScopedCoreApplication application;
    TestModelSettings settings;
    AlertRecorder alerts;
    LogCapture log;
    BWPreferences preferences;
    NBNotebookManager manager{preferences};
    QString notebookFolder;
};
