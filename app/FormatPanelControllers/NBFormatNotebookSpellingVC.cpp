#include "FormatPanelControllers/NBFormatNotebookSpellingVC.h"

#include "FormatPanelControllers/NBModelPanelControls.h"

#include "Controllers/NBPrefController.h"
#include "Controllers/NBWindowController.h"
#include "Model/NBLumaretDocument.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBTextNote.h"
#include "NotificationCenter.h"
#include "Views/NBPageView.h"

#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>

namespace {

// The search across notebooks: this notebook only.
constexpr int32_t kSearchScopeNotebook = 1;

} // namespace

QWidget *NBFormatNotebookSpellingVC::loadView()
{
    auto *view = new QWidget;
    auto *grid = new QGridLayout(view);
    m_wordListTable = new QListWidget(view);
    m_wordListTable->setMinimumHeight(120);
    m_deleteButton = new QPushButton(QStringLiteral("Delete"), view);
    m_deleteButton->setEnabled(false);
    AddPanelRow(*grid, QString(), m_wordListTable);
    AddPanelRow(*grid, QString(), m_deleteButton);
    FinishPanelView(*view, QStringLiteral("Accepted Words"));
    return view;
}

void NBFormatNotebookSpellingVC::awakeFromNib()
{
    NBFormatModelVC::awakeFromNib();
    connect(m_wordListTable, &QListWidget::itemSelectionChanged, this,
            [this] { m_deleteButton->setEnabled(!m_wordListTable->selectedItems().isEmpty()); });
    connect(m_wordListTable, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { findWord(m_wordListTable->row(item)); });
    connect(m_deleteButton, &QPushButton::clicked, this, &NBFormatNotebookSpellingVC::deleteWord);
    platform::Center().addObserver(this, QStringLiteral("lmb.ignoreSpelling"), nullptr,
                                   [this](const platform::Notification &notice) { wordAdded(notice); });
}

void NBFormatNotebookSpellingVC::selectionChanged(const platform::Notification *notice)
{
    NBNotebook *owning = notebook();
    if (!owning || isForeignNotice(notice))
        return;
    // The list keeps its selection while it shows the words it should.
    QStringList shown;
    for (int row = 0; row < m_wordListTable->count(); ++row)
        shown.append(m_wordListTable->item(row)->text());
    if (shown != owning->localDictionary())
        reloadList();
}

void NBFormatNotebookSpellingVC::domainChanged(const platform::Notification *)
{
    disconnect(m_wordListTable, nullptr, this, nullptr);
}

void NBFormatNotebookSpellingVC::reloadList()
{
    const QSignalBlocker quiet(m_wordListTable);
    m_wordListTable->clear();
    if (NBNotebook *owning = notebook())
        m_wordListTable->addItems(owning->localDictionary());
    m_deleteButton->setEnabled(false);
}

// A word accepted in a note of another page leaves the list as it is.
void NBFormatNotebookSpellingVC::wordAdded(const platform::Notification &notice)
{
    const auto *document = dynamic_cast<NBLumaretDocument *>(static_cast<LBDocument *>(notice.object));
    const NBNote *note = document ? document->note() : nullptr;
    if (note && note->parent() != page())
        return;
    reloadList();
}

void NBFormatNotebookSpellingVC::deleteWord()
{
    NBNotebook *owning = notebook();
    const int row = m_wordListTable->currentRow();
    if (!owning || row < 0 || row >= owning->localDictionary().size())
        return;
    NBPageView *view = pageView();
    if (view)
        view->stopBackgroundTasks();
    QStringList words = owning->localDictionary();
    words.removeAt(row);
    owning->setLocalDictionary(words);
    // The list is stored with the notebook's record: unsaved, the word would
    // come back when the notebook is opened again.
    owning->setDirty(true);
    // The open text documents check against the list they were given.
    for (const std::shared_ptr<NBElement> &element : owning->repository()) {
        const auto *text = dynamic_cast<const NBTextNote *>(element.get());
        if (text && text->document())
            text->document()->setLocalDictionary(words);
    }
    reloadList();
    if (!words.isEmpty()) {
        const int kept = std::min<int>(row, int(words.size()) - 1);
        m_wordListTable->setCurrentRow(kept);
        m_wordListTable->scrollToItem(m_wordListTable->item(kept), QAbstractItemView::PositionAtCenter);
        m_deleteButton->setEnabled(true);
    }
    if (view)
        view->startBackgroundTasks();
}

void NBFormatNotebookSpellingVC::findWord(int row)
{
    NBNotebook *owning = notebook();
    if (!owning || row < 0 || row >= owning->localDictionary().size())
        return;
    NBPrefController &preferences = NBPrefController::sharedInstance();
    preferences.setSearchScope(kSearchScopeNotebook);
    preferences.setSearchString(owning->localDictionary().at(row));
    preferences.setIgnoreCase(true);
    preferences.setSearchStartDate(0);
    preferences.setSearchTags(false);
    preferences.setWholeWords(false);
    platform::Center().postNotification(QStringLiteral("hfquilo.updateSearch"));
    if (NBWindowController *controller = windowController())
        controller->showFindPanel(NBWindowController::FindSender::Window);
}
