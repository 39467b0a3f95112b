#include "FormatPanelControllers/NBFormatSectionBasicsVC.h"

#include "FormatPanelControllers/NBModelPanelControls.h"

#include "BWImage.h"
#include "Controllers/NBAppController.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Model/NBUndo.h"
#include "NotificationCenter.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

void ShowPasswordButton(QPushButton &button, bool hasPassword, bool locked)
{
    if (!hasPassword) {
        button.setText(QStringLiteral("Assign…"));
        button.setIcon(QIcon());
        return;
    }
    button.setText(QString());
    const BWImage *lock = BWImage::imageNamed(locked ? QStringLiteral("LockLocked") : QStringLiteral("LockUnlocked"));
    button.setIcon(lock ? QIcon(QPixmap::fromImage(lock->bitmap())) : QIcon());
}

QWidget *NBFormatSectionBasicsVC::loadView()
{
    auto *view = new QWidget;
    auto *grid = new QGridLayout(view);
    m_nameField = new QLineEdit(view);
    m_noPrintButton = new QCheckBox(QStringLiteral("Don't print"), view);
    m_lockButton = new QCheckBox(QStringLiteral("Locked"), view);
    m_passwordButton = new QPushButton(view);
    AddPanelRow(*grid, QStringLiteral("Name:"), m_nameField);
    AddPanelRow(*grid, QString(), m_noPrintButton);
    AddPanelRow(*grid, QString(), m_lockButton);
    AddPanelRow(*grid, QStringLiteral("Password:"), m_passwordButton);
    FinishPanelView(*view, QStringLiteral("Section Basics"));
    return view;
}

void NBFormatSectionBasicsVC::awakeFromNib()
{
    NBFormatModelVC::awakeFromNib();
    actOnEdit(m_nameField, [this] { rename(); });
    connect(m_noPrintButton, &QCheckBox::clicked, this, &NBFormatSectionBasicsVC::setNoPrint);
    connect(m_lockButton, &QCheckBox::clicked, this, &NBFormatSectionBasicsVC::setLocked);
    connect(m_passwordButton, &QPushButton::clicked, this, &NBFormatSectionBasicsVC::setPassword);
    platform::NotificationCenter &center = platform::Center();
    center.addObserver(this, QStringLiteral("hfquilo.itemRename"), windowNotice(),
                       [this](const platform::Notification &notice) {
                           const std::shared_ptr<NBSection> shown = section();
                           if (shown && notice.userInfo.value(QStringLiteral("renamedItem")).toString() == shown->guid())
                               m_nameField->setText(shown->safeName());
                       });
    center.addObserver(this, QStringLiteral("hfquilo.save"), nullptr, [this](const platform::Notification &notice) {
        if (notebook() && notice.object == notebook()) {
            m_sectionGuid.clear();
            selectionChanged(nullptr);
        }
    });
}

void NBFormatSectionBasicsVC::selectionChanged(const platform::Notification *notice)
{
    const std::shared_ptr<NBSection> shown = section();
    if (!shown || isForeignNotice(notice) || shown->guid() == m_sectionGuid)
        return;
    m_sectionGuid = shown->guid();
    showSection();
}

void NBFormatSectionBasicsVC::showSection()
{
    const std::shared_ptr<NBSection> shown = section();
    NBNotebook *owning = notebook();
    if (!shown || !owning)
        return;
    const QSignalBlocker quiet(m_nameField);
    m_nameField->setText(shown->name());
    m_noPrintButton->setChecked(shown->noPrint());
    m_lockButton->setChecked(shown->userLocked());
    ShowPasswordButton(*m_passwordButton, !shown->password().isEmpty(), shown->isLocked());
    m_passwordButton->setEnabled(!shown->userLocked() && owning->password().isEmpty());
}

// An emptied name gives the section its default name.
void NBFormatSectionBasicsVC::rename()
{
    const std::shared_ptr<NBSection> shown = section();
    if (!shown)
        return;
    const QString name = m_nameField->text();
    recordNewStep(kUndoElement, kUndoNameRenameSection, {shown->guid()});
    shown->setName(name);
    saveElement(shown);
    if (name.isEmpty())
        m_nameField->setText(shown->safeName());
    platform::Center().postNotification(QStringLiteral("hfquilo.itemRename"), windowNotice(),
                                        {{QStringLiteral("renamedItem"), shown->guid()}});
}

void NBFormatSectionBasicsVC::setNoPrint()
{
    const std::shared_ptr<NBSection> shown = section();
    if (!shown)
        return;
    recordNewStep(kUndoElement, kUndoNameDontPrintSection, {shown->guid()});
    shown->setNoPrint(m_noPrintButton->isChecked());
    saveElement(shown);
}

// The password button follows the lock at once.
void NBFormatSectionBasicsVC::setLocked()
{
    const std::shared_ptr<NBSection> shown = section();
    if (!shown)
        return;
    shown->setLockedForUI(m_lockButton->isChecked());
    showSection();
}

void NBFormatSectionBasicsVC::setPassword()
{
    if (NBAppController *application = NBAppController::current())
        application->sectionPassword();
}
