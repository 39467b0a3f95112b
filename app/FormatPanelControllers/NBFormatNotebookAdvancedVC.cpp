#include "FormatPanelControllers/NBFormatNotebookAdvancedVC.h"

#include "FormatPanelControllers/NBModelPanelControls.h"

#include "BWAlertService.h"
#include "BWError.h"
#include "BWReplacementFile.h"
#include "Controllers/NBNotebookManager.h"
#include "Core/fileSupport.h"
#include "Model/NBLumaretDocument.h"
#include "Model/NBNote.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBTextNote.h"
#include "SystemBeep.h"
#include "document/LumaretDoc.h"
#include "Views/NBPageView.h"
#include "knots/pictureObjects.h"
#include "knots/pictureRecords.h"
#include "panes/paneRecords.h"
#include "panes/select.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QTableWidget *MakeTable(QWidget *parent, const QStringList &columns)
{
    auto *table = new QTableWidget(0, int(columns.size()), parent);
    table->setHorizontalHeaderLabels(columns);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setMinimumHeight(110);
    return table;
}

QTableWidgetItem *SmallCell(const QString &text)
{
    auto *cell = new QTableWidgetItem(text);
    QFont small = QApplication::font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    cell->setFont(small);
    cell->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return cell;
}

QString NoteKind(const NBNote &note)
{
    QString name = NoteTypeNames().value(note.noteType());
    if (name.isEmpty())
        return QStringLiteral("?");
    name[0] = name[0].toUpper();
    return name;
}

// The name of the picture selected in the note's text; empty when none is.
QString SelectedPictureName(const NBNote &note)
{
    const auto *text = dynamic_cast<const NBTextNote *>(&note);
    LumaretDoc *engine = text && text->document() ? text->document()->lumaretDoc() : nullptr;
    uint32_t index = 0;
    if (!engine || !IsSelectionPicture(engine, CurrentPane(engine), &index))
        return QString();
    const PictureEntry *entry = engine->pictureInfos.entryAt(index);
    return entry ? ObjectText(entry->name) : QString();
}

} // namespace

QString NBFormatNotebookAdvancedVC::masterHelpPath()
{
    return QDir::homePath() + QStringLiteral("/Code/Quilo/• Documentation/Help.HFquilo3");
}

QString NBFormatNotebookAdvancedVC::installedHelpPath()
{
    return QDir::homePath() + QStringLiteral("/Code/Quilo/Resources/Help.HFquilo3");
}

bool ReplaceWithCopy(const QString &sourcePath, const QString &targetPath, BWError *error)
{
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly)) {
        if (error) {
            error->domain = BWErrorDomain::File;
            error->code = kFileNoSuchFileError;
        }
        return false;
    }
    const std::unique_ptr<BWReplacementFile> copy = BWReplacementFile::create(targetPath, 0666, error);
    return copy && copy->write(source.readAll(), error) && copy->replaceTarget(error);
}

QWidget *NBFormatNotebookAdvancedVC::loadView()
{
    auto *view = new QWidget;
    auto *column = new QVBoxLayout(view);
    m_hierarchyTable = MakeTable(view, {QStringLiteral("guid"), QStringLiteral("kind")});
    m_subviewTable = MakeTable(view, {QStringLiteral("addr"), QStringLiteral("class")});
    auto *buttons = new QHBoxLayout;
    m_helpButton = new QPushButton(QStringLiteral("Install Help"), view);
    auto *masterButton = new QPushButton(QStringLiteral("Edit Master Help"), view);
    buttons->addWidget(m_helpButton);
    buttons->addWidget(masterButton);
    column->addWidget(m_hierarchyTable);
    column->addWidget(m_subviewTable);
    column->addLayout(buttons);
    connect(m_helpButton, &QPushButton::clicked, this, &NBFormatNotebookAdvancedVC::installHelp);
    connect(masterButton, &QPushButton::clicked, this, &NBFormatNotebookAdvancedVC::openMasterHelp);
    FinishPanelView(*view, QStringLiteral("Advanced"));
    return view;
}

void NBFormatNotebookAdvancedVC::selectionChanged(const platform::Notification *)
{
    if (!pageView() || !notebook())
        return;
    listElements();
    listViews();
    showTables();
}

void NBFormatNotebookAdvancedVC::listElements()
{
    m_hierarchy.clear();
    const std::shared_ptr<NBPage> &shown = page();
    m_hierarchy.append({notebook()->guid(), QStringLiteral("Notebook")});
    if (const std::shared_ptr<NBElement> section = shown->parent())
        m_hierarchy.append({section->guid(), QStringLiteral("Section")});
    m_hierarchy.append({shown->guid(), QStringLiteral("Page")});
    for (const std::shared_ptr<NBNote> &note : pageView()->selectedZidir()) {
        m_hierarchy.append({note->guid(), NoteKind(*note)});
        if (note->fileRef())
            m_hierarchy.append({note->fileRef()->guid(), QStringLiteral("   FileRef")});
        if (const QString picture = SelectedPictureName(*note); !picture.isEmpty())
            m_hierarchy.append({picture, QStringLiteral("   Picture")});
    }
}

// The widget with the keyboard focus comes first when it lies deeper down.
void NBFormatNotebookAdvancedVC::listViews()
{
    NBPageView *view = pageView();
    m_subviews.clear();
    for (QObject *child : view->children()) {
        if (auto *widget = qobject_cast<QWidget *>(child))
            m_subviews.append(widget);
    }
    m_firstResponder = view->window()->focusWidget();
    if (m_firstResponder && !m_subviews.contains(m_firstResponder))
        m_subviews.prepend(m_firstResponder);
}

void NBFormatNotebookAdvancedVC::showTables()
{
    m_hierarchyTable->setRowCount(int(m_hierarchy.size()));
    for (int row = 0; row < m_hierarchy.size(); ++row) {
        m_hierarchyTable->setItem(row, 0, SmallCell(m_hierarchy[row].guid));
        m_hierarchyTable->setItem(row, 1, SmallCell(m_hierarchy[row].kind));
    }
    const NBPageView *view = pageView();
    m_subviewTable->setRowCount(int(m_subviews.size()));
    for (int row = 0; row < m_subviews.size(); ++row) {
        QWidget *widget = m_subviews[row];
        if (!widget)
            continue;
        const bool focused = widget == m_firstResponder;
        QString name = QString::fromLatin1(widget->metaObject()->className());
        if (focused && widget->parent() != view)
            name.prepend(u'*');
        QTableWidgetItem *address = SmallCell(QStringLiteral("0x%1").arg(quintptr(widget), 0, 16));
        QTableWidgetItem *kind = SmallCell(name);
        if (focused) {
            address->setForeground(Qt::red);
            kind->setForeground(Qt::red);
        }
        m_subviewTable->setItem(row, 0, address);
        m_subviewTable->setItem(row, 1, kind);
    }
}

void NBFormatNotebookAdvancedVC::openMasterHelp()
{
    NBNotebookManager &manager = NBNotebookManager::sharedInstance();
    NBNotebook *help = manager.notebookForGuid(QString::fromLatin1(kHelpNotebookGuid));
    if (help && help->isLocked())
        manager.closeNotebook(help, true);
    manager.openNotebook(masterHelpPath(), nullptr, QString::fromLatin1(kHelpNotebookGuid), kNotebookTypeUser, true);
}

void NBFormatNotebookAdvancedVC::installHelp()
{
    NBNotebookManager &manager = NBNotebookManager::sharedInstance();
    const QString helpGuid = QString::fromLatin1(kHelpNotebookGuid);
    std::shared_ptr<NBNotebook> help = manager.sharedNotebook(manager.notebookForGuid(helpGuid));
    if (!help)
        help = manager.openNotebook(masterHelpPath(), nullptr, helpGuid, kNotebookTypeUser, true);
    if (!help || help->guid() != helpGuid) {
        platform::SystemBeep();
        GiveAlert(QStringLiteral("Can't open help"), QString());
        return;
    }
    manager.selectPage(std::dynamic_pointer_cast<NBPage>(help->elementForGuid(help->firstPageGuid(), kElementPage)));
    help->setDirty(true);
    help->saveTo(QString(), true);
    if (!ReplaceWithCopy(masterHelpPath(), installedHelpPath(), nullptr)) {
        platform::SystemBeep();
        GiveAlert(QStringLiteral("Can't copy help"), QString());
        return;
    }
    manager.closeNotebook(help.get(), true);
    GiveAlert(QStringLiteral("Help installed."), QString());
}
