#pragma once

#include "Controllers/Q3FileController.h"

#include <memory>
#include <vector>

// The notebooks that programs without the notebook model play for the file
// controller (tests, the fuzz target, the benchmark): a maker whose notebooks
// hold their controllers, answering the open notebook of a GUID it has made.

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
