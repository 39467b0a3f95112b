#pragma once

#include "Model/NBSaveInfo.h"

#include <QByteArray>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

class BWXmlDecoder;
class BWXmlEncoder;
class NBElement;
class NBNotebook;

// What the notebook element asks of the parts around it that are built on
// top of it: its storage policy, its window, the section reader, file
// references and the tag manager. Each part implements its interface; tests
// answer with their own.

// The notebook's open and save policy over its file (one per open notebook,
// set by whoever opens it).
class NBNotebookStorage
{
public:
    virtual ~NBNotebookStorage() = default;
    // The stored record of an element; none when the file has none.
    virtual std::optional<QString> copyString(const QString &guid) = 0;
    // Saves the whole notebook into the target (empty: its own file, in place).
    virtual bool saveTo(NBNotebook &notebook, const QString &target, bool remember) = 0;
    // Writes one element's record; deletes one element's record.
    virtual void saveElement(const std::shared_ptr<NBElement> &element) = 0;
    virtual void deleteElement(const std::shared_ptr<NBElement> &element) = 0;
    // Makes the element writes since the last commit durable (forced: even
    // while a large write runs); false when they could not be. A storage
    // without a file has nothing to make durable and answers false.
    virtual bool commit(NBNotebook & /*notebook*/, bool /*force*/) { return false; }
    // Whether a large element write still runs; a commit that is not forced
    // then answers at once without writing anything.
    virtual bool largeWriteRunning(NBNotebook & /*notebook*/) { return false; }
    // Backs the notebook file up now; false when the backup failed.
    virtual bool performBackup(NBNotebook & /*notebook*/) { return false; }
    // Starts a backup in the background that ends with the notebook's
    // backupComplete on the main thread.
    virtual void startBackgroundBackup(NBNotebook & /*notebook*/) {}
};

// The window that shows a notebook (its window controller), as the notebook
// writes its state and shows its messages.
class NBNotebookWindow
{
public:
    virtual ~NBNotebookWindow() = default;
    virtual bool isVisible() const = 0;
    virtual bool isZoomed() const = 0;
    virtual QRectF contentRect() const = 0;
    virtual double navigatorWidth() const = 0;
    // The workbench pane shown, while the workbench is open.
    virtual std::optional<int32_t> workbenchFunction() const = 0;
    // The lock reason of the page the window's page view shows; 0 for none.
    virtual int32_t shownPageLockReason() const = 0;

    // What undo asks of the window around a step; a window without a page
    // view answers none and does nothing.
    // The GUID of the page the page view shows.
    virtual QString shownPageGuid() const { return QString(); }
    // Finishes pending edits and returns the interface to a neutral state.
    virtual void normalize(bool /*strong*/) {}
    // Saves the text note being typed on the page shown.
    virtual void saveTypingNote() {}
    // Shows the page again from the model, selecting the page with the GUID
    // when it is not the one shown; unselects every note unless keepSelection.
    virtual void reloadPage(const QString & /*pageGuid*/, bool /*keepSelection*/) {}
    // New zidir of the page shown get their views and are selected.
    virtual void installZidir(const QStringList & /*guids*/) {}
    // A file note's preview picture changed: its view shows the new one.
    virtual void previewWasUpdated(const NBElement & /*note*/) {}
    // After zidir were made: the window checks that what it shows of the
    // notebook is still in place.
    virtual void ensureNoteDomain() {}
    // The page view's background work on the typed text stops (waiting for
    // it) while the notebook is written, and starts again afterwards.
    virtual void stopBackgroundTasks() {}
    virtual void startBackgroundTasks() {}
};

// Holds the window's background work for a scope (a save): stopped when
// made, started again when it ends, whichever way the scope is left.
class BackgroundTasksPause
{
public:
    explicit BackgroundTasksPause(NBNotebookWindow *window) : m_window(window)
    {
        if (m_window)
            m_window->stopBackgroundTasks();
    }
    ~BackgroundTasksPause()
    {
        if (m_window)
            m_window->startBackgroundTasks();
    }
    BackgroundTasksPause(const BackgroundTasksPause &) = delete;
    BackgroundTasksPause &operator=(const BackgroundTasksPause &) = delete;

private:
    NBNotebookWindow *m_window;
};

// Reads a section record into a new section of the notebook (the section
// element's reader, installed once at start).
class NBSectionReader
{
public:
    virtual ~NBSectionReader() = default;
    // The section read from its record under the GUID, registered nowhere
    // yet; null when the record does not parse.
    virtual std::shared_ptr<NBElement> readSection(const QString &guid, const QString &record,
                                                   OpenInfo &openInfo) = 0;
};
void SetSectionReader(NBSectionReader *reader);
NBSectionReader *SectionReader();

// Makes file references (the file reference element's maker, installed once).
class NBFileRefMaker
{
public:
    virtual ~NBFileRefMaker() = default;
    // A file reference kept in the notebook's store for the picture's bytes,
    // its data queued for writing into the notebook file; null when it cannot.
    virtual std::shared_ptr<NBElement> makeImageFileRef(NBNotebook &notebook, const QString &guid,
                                                        const QByteArray &bytes, const QString &extension) = 0;
};
void SetFileRefMaker(NBFileRefMaker *maker);
NBFileRefMaker *FileRefMaker();

// The tag manager's records of custom tags (installed once).
class NBTagRecords
{
public:
    virtual ~NBTagRecords() = default;
    // Writes "tags" with the custom tags of the GUIDs.
    virtual void saveTags(const QSet<QString> &guids, BWXmlEncoder &encoder) = 0;
    // Reads the "tags" the decoder stands on; false when they cannot be read.
    virtual bool readTags(BWXmlDecoder &decoder) = 0;
};
void SetTagRecords(NBTagRecords *records);
NBTagRecords *TagRecords();
