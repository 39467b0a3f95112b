#pragma once

#include "FormatPanelControllers/NBFormatBaseVC.h"

#include <QString>

#include <cstdint>
#include <memory>

class NBNotebook;
class NBPage;
class QLabel;
class QPushButton;

// The notices of the workbench's messages pane, one panel a kind: a message
// and, where something can be done about it, a button that does it. The pane
// makes them without page or document: each finds the page shown in its own
// window.

// A message and a button below it.
class NBMessageBaseVC : public NBFormatBaseVC
{
    Q_OBJECT

public:
    using NBFormatBaseVC::NBFormatBaseVC;

    QLabel *messageField() const { return m_messageField; }
    QPushButton *actionButton() const { return m_actionButton; }
    // The button's action.
    virtual void act() {}
    // A notice says what it says whatever is selected, unless it follows the page.
    void selectionChanged(const platform::Notification *) override {}

protected:
    QWidget *loadView() override;
    // The page shown in the panel's window, and its notebook.
    std::shared_ptr<NBPage> shownPage() const;
    NBNotebook *shownNotebook() const;

private:
    QLabel *m_messageField = nullptr;
    QPushButton *m_actionButton = nullptr;
};

// Why the page shown can't be changed, and the way out where there is one:
// the file shown in its folder, the notebook, section or page unlocked, a
// password asked for, Save As.
class NBMessageLockVC : public NBMessageBaseVC
{
    Q_OBJECT

public:
    using NBMessageBaseVC::NBMessageBaseVC;

    void selectionChanged(const platform::Notification *notice) override;
    void act() override;

    // The button's title for a lock reason; empty where nothing can be done.
    static QString buttonTitleForReason(int32_t reason);

private:
    int32_t m_lockReason = -1;
};

// The notebook's backups, to manage in the backup browser.
class NBMessageNotebookBackupVC : public NBMessageBaseVC
{
    Q_OBJECT

public:
    using NBMessageBaseVC::NBMessageBaseVC;

    void act() override;

protected:
    void awakeFromNib() override;
};

// The backups of every notebook take much disk space.
class NBMessageGlobalBackupVC : public NBMessageNotebookBackupVC
{
    Q_OBJECT

public:
    using NBMessageNotebookBackupVC::NBMessageNotebookBackupVC;

protected:
    void awakeFromNib() override;
};

// The notebook file holds enough unused space to be worth compacting: a full
// save writes it anew without.
class NBMessageCompressVC : public NBMessageBaseVC
{
    Q_OBJECT

public:
    using NBMessageBaseVC::NBMessageBaseVC;

    void act() override;

protected:
    void awakeFromNib() override;
};

// The notebook is the local copy of a shared notebook: where the master
// lies, and a button to the sync status window.
class NBMessageSharedVC : public NBMessageBaseVC
{
    Q_OBJECT

public:
    using NBMessageBaseVC::NBMessageBaseVC;

    void awakeFromNib() override;
    void selectionChanged(const platform::Notification *notice) override;
    void act() override;

private:
    QString m_notebookGuid;
};
