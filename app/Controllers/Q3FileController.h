#pragma once

#include "Controllers/Q3ElementLocator.h"
#include "Core/Q3DB.h"
#include "bwFileErrors.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class BWFileLocator;
class BWFileReader;
class Q3FileController;

// The kinds of notebook a file is opened as.
enum NBNotebookType : int32_t {
    kNotebookTypeNone = 0,          // none requested: a user notebook
    kNotebookTypeHelp = 1,
    kNotebookTypeTemplate = 2,      // page-template notebook
    kNotebookTypeMaster = 3,        // shared master opened directly
    kNotebookTypeUser = 4,
    kNotebookTypeScratchpad = 5,
    kNotebookTypeMasterForSync = 6, // shared master opened for synchronisation
};

// What the file controller asks of the notebook its file holds. The notebook
// element implements it; the notebook holds its controller, the controller
// points back without owning.
class Q3ControlledNotebook
{
public:
    virtual ~Q3ControlledNotebook() = default;
    virtual Q3FileController *fileController() const = 0;
    virtual std::shared_ptr<Q3FileController> sharedFileController() const = 0;
    virtual void setFileController(std::shared_ptr<Q3FileController> controller) = 0;
    virtual QString notebookPath() const = 0;
    virtual void setNotebookPath(const QString &path) = 0;
    virtual void setName(const QString &name) = 0;
    // A lock reason keeps the notebook from being written.
    virtual bool hasLockReason() const = 0;
};

// Makes the notebook of a file that a controller has opened and checked (the
// notebook element's opening initialiser): a new one that holds the
// controller, or the open notebook with the same GUID, which keeps its own.
// Null when none can be made. The notebook manager installs it at launch.
class Q3NotebookMaker
{
public:
    virtual ~Q3NotebookMaker() = default;
    virtual Q3ControlledNotebook *openNotebook(const std::shared_ptr<Q3FileController> &controller,
                                               const QString &guid, const BWFileLocator *locator, int32_t type,
                                               const QStringList &fileRefGuids, bool reportErrors) = 0;
};
void SetQ3NotebookMaker(Q3NotebookMaker *maker);
Q3NotebookMaker *Q3NotebookMakerInstalled();

// One per open notebook: owns the notebook's container file, opens, checks and
// repairs it, and keeps its directory in memory as locators keyed by GUID.
// Main thread only.
class Q3FileController : public std::enable_shared_from_this<Q3FileController>
{
public:
    Q3FileController();
    ~Q3FileController();
    Q3FileController(const Q3FileController &) = delete;
    Q3FileController &operator=(const Q3FileController &) = delete;

    // The controller of an existing container file, or null. The notebook GUID
    // and final type are handed back; the type asked for may be 0 (a user
    // notebook). When a notebook with the same GUID is open already, its
    // controller is answered.
    static std::shared_ptr<Q3FileController> controllerWithOldFile(const QString &path, const BWFileLocator *locator,
                                                                   QString &guid, int32_t &type, bool reportErrors);
    // A new controller for a notebook whose file was replaced; the outside
    // file-reference GUIDs of the file are handed back. Null on failure.
    static std::shared_ptr<Q3FileController> controllerWithRedirectedNotebook(Q3ControlledNotebook &notebook,
                                                                              QStringList &fileRefGuids,
                                                                              bool reportErrors);
    // Opens the file again at the path it was moved to; false when it cannot.
    bool updateNotebookPath(const QString &path);

    // Opens and checks the file at notebookPath, repairs a lost end, stores
    // the directory and makes the notebook when there is none yet.
    bool readQ3DB(int32_t &type, const BWFileLocator *locator, QString &guid, QStringList &fileRefGuids,
                  bool reportErrors);
    // Enters the directory's entries into the directory and the free list; the
    // NTBK entry must carry the notebook GUID when one is given. False with
    // the reason in error.
    bool storeDirectory(const uint8_t *entries, uint64_t entryCount, const std::optional<QString> &notebookGuid,
                        QStringList &fileRefGuids, QString &error);
    // The locator's data format, read from its element prefix on first use
    // (ERR when that cannot be read).
    uint32_t formatFromLocator(Q3ElementLocator &locator);

    Q3ControlledNotebook *notebook() const { return m_notebook; }
    void setNotebook(Q3ControlledNotebook *notebook) { m_notebook = notebook; }
    const QString &notebookPath() const { return m_notebookPath; }
    void setNotebookPath(const QString &path) { m_notebookPath = path; }
    const QHash<QString, Q3ElementLocator> &directory() const { return m_directory; }
    Q3ElementLocator *locatorForGuid(const QString &guid);
    const std::vector<Q3ElementLocator> &freeSpace() const { return m_freeSpace; }
    const QString &previewGuid() const { return m_previewGuid; }
    const Q3ElementLocator &directoryLocator() const { return m_directoryLocator; }
    uint64_t logicalFileSize() const { return m_logicalFileSize; }
    bool readOnly() const { return m_readOnly; }
    FileErrorCode fileError() const { return m_fileError; }
    BWFileReader *accessor() const { return m_accessor.get(); }

private:
    enum class AccessOutcome { Opened, Cancelled, Failed };
    AccessOutcome openAccessor(int32_t type, QString &message);
    bool opensReadOnly(int32_t type) const;
    bool askToOpenInUse(const QString &owner) const;
    bool readPrefix(Q3DBFilePrefix &prefix, QString &message);
    bool repairPrefix(Q3DBFilePrefix &prefix);
    bool isValidDirectory(Q3DBFilePrefix &candidate, const QByteArray &notebookGuid);
    void reportOpenFailure(const QString &message, bool reportErrors);

    Q3ControlledNotebook *m_notebook = nullptr;
    QString m_notebookPath;
    QHash<QString, Q3ElementLocator> m_directory;
    std::vector<Q3ElementLocator> m_freeSpace;
    std::unique_ptr<BWFileReader> m_accessor;
    QString m_previewGuid;
    Q3ElementLocator m_directoryLocator;
    uint64_t m_logicalFileSize = 0;
    bool m_readOnly = false;
    FileErrorCode m_fileError = 0;
};

// The text of "Can't open notebook." for the error code (file name without
// extension first; the write-mutex owner for code 2).
QString OpenFailureText(FileErrorCode code, const QString &notebookName, const QString &owner);
