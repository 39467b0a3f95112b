/*
 * Lists the tags in a table and applies the picked one through the page view. Row 0 is the extra
 * "<None>" or "<Mixed>" row, so m_tags[n] sits in row n + 1; buildTagArray and reloadTable have to
 * run together to keep that true. A pick goes from the table to tableViewSelectionDidChange, while
 * selectionChanged moves the table's selection to match the zidir. m_blockChanges is raised around
 * the panel's own changes so that they are not taken for picks or outside tag updates.
 */
#include "FormatPanelControllers/NBFormatNoteTagVC.h"

#include "FormatPanelControllers/NBModelPanelControls.h"

#include "Controllers/NBPrefController.h"
#include "Controllers/NBWindowController.h"
#include "DialogControllers/NBTagsDialog.h"
#include "Model/NBNote.h"
#include "Model/NBTag.h"
#include "Model/NBTagManager.h"
#include "NotificationCenter.h"
#include "Views/NBPageView.h"

#include "bwAppearance.h"
#include "bwKolor.h"
#include "bwQtColor.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Number keys give tags when the preference says so.
constexpr int32_t kNumberKeysApplyTags = 4;

} // namespace

QWidget *NBFormatNoteTagVC::loadView()
{
    auto *view = new QWidget;
    auto *column = new QVBoxLayout(view);
    m_model = new QStandardItemModel(0, kColumnCount, this);
    m_tagTable = new QTreeView(view);
    m_tagTable->setModel(m_model);
    m_tagTable->setRootIsDecorated(false);
    m_tagTable->setHeaderHidden(true);
    m_tagTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tagTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tagTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tagTable->setItemDelegateForColumn(kColumnTag, new NBDarkTagCell(m_tagTable));
    m_tagTable->setMinimumHeight(180);
    column->addWidget(m_tagTable);
    m_showStandardButton = new QCheckBox(QStringLiteral("Show built-in tags"), view);
    column->addWidget(m_showStandardButton);
    auto *buttons = new QHBoxLayout;
    auto *removeButton = new QPushButton(QStringLiteral("Remove Tag"), view);
    auto *customizeButton = new QPushButton(QStringLiteral("Customize\u2026"), view);
    buttons->addWidget(removeButton);
    buttons->addWidget(customizeButton);
    buttons->addStretch();
    column->addLayout(buttons);
    connect(removeButton, &QPushButton::clicked, this, &NBFormatNoteTagVC::removeTag);
    connect(customizeButton, &QPushButton::clicked, this, &NBFormatNoteTagVC::customize);
    // clicked, unlike toggled, is not emitted by setChecked, so selectionChanged can update the
    // box without running setShowStandard.
    connect(m_showStandardButton, &QCheckBox::clicked, this, &NBFormatNoteTagVC::setShowStandard);
    FinishPanelView(*view, QStringLiteral("Note Tag"));
    return view;
}

void NBFormatNoteTagVC::awakeFromNib()
{
    // Covers the base class's set-up and the first filling of the table, neither of which is a
    // pick by the user.
    m_blockChanges = true;
    NBFormatModelVC::awakeFromNib();
    buildTagArray();
    reloadTable();
    // The selection model belongs to the model set in loadView. Setting another model on the table
    // would replace it and lose this connection, which is why reloadTable changes the rows
    // instead.
    connect(m_tagTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &NBFormatNoteTagVC::tableViewSelectionDidChange);
    for (const QString &name : {QStringLiteral("hfquilo.tagUpdate"), QStringLiteral("hfquilo.tagChange")})
        platform::Center().addObserver(this, name, nullptr,
                                       [this](const platform::Notification &notice) { tagsChanged(notice); });
    m_blockChanges = false;
}

// Keeps the manager's order and leaves out tags hidden by the preference. The shared pointers keep
// the listed tags alive until the next rebuild, even if the manager drops them.
void NBFormatNoteTagVC::buildTagArray()
{
    m_tags.clear();
    const bool showDefaultTags = NBPrefController::sharedInstance().showDefaultTags();
    for (const std::shared_ptr<NBTag> &tag : NBTagManager::sharedInstance().orderedTags())
        if (tag->showOnMenu(showDefaultTags))
            m_tags.push_back(tag);
}

void NBFormatNoteTagVC::reloadTable()
{
    // Only the rows go; clear() would take the columns as well. Removing rows can change the
    // selection, so callers raise m_blockChanges first.
    m_model->removeRows(0, m_model->rowCount());
    const bool keysShown = NBPrefController::sharedInstance().commandNumFunction() == kNumberKeysApplyTags;
    NBTagManager &manager = NBTagManager::sharedInstance();
    // Runs one past the number of tags to make room for row 0: three tags give rows 0 to 3, and
    // row 3 shows m_tags[2].
    for (int row = 0; row <= int(m_tags.size()); ++row) {
        QList<QStandardItem *> items;
        for (int column = 0; column < kColumnCount; ++column)
            items.append(new QStandardItem);
        if (row == 0) {
            items[kColumnName]->setText(m_mixedTags ? QStringLiteral("<Mixed>") : QStringLiteral("<None>"));
            if (keysShown)
                items[kColumnKey]->setText(TagShortcutText(kRemoveTagShortcut));
        } else {
            const NBTag &tag = *m_tags[size_t(row - 1)];
            items[kColumnName]->setText(tag.name());
            items[kColumnTag]->setData(manager.imageForIndex(tag.imageIndex(), true), Qt::DecorationRole);
            // Positions count from 0 among the listed tags, so row 1 asks for position 0, and
            // hiding tags can move a key to another tag. A position without a key leaves the cell
            // blank.
            const std::optional<NBMenuShortcut> key = keysShown ? TagShortcutForPosition(row - 1) : std::nullopt;
            if (key)
                items[kColumnKey]->setText(TagShortcutText(*key));
        }
        m_model->appendRow(items);
    }
    m_tagTable->header()->setSectionResizeMode(kColumnTag, QHeaderView::ResizeToContents);
    m_tagTable->header()->setSectionResizeMode(kColumnName, QHeaderView::Stretch);
    m_tagTable->header()->setSectionResizeMode(kColumnKey, QHeaderView::ResizeToContents);
    // A tree view's header stretches its last section by default, which would override the key
    // column's fit to its contents.
    m_tagTable->header()->setStretchLastSection(false);
}

void NBFormatNoteTagVC::selectionChanged(const platform::Notification *notice)
{
    const std::vector<std::shared_ptr<NBNote>> zidir = selectedZidir(notice);
    if (zidir.empty())
        return;
    NBTagManager &manager = NBTagManager::sharedInstance();
    const std::shared_ptr<NBTag> first = manager.tagForGuid(zidir.front()->tagGuid());
    // Compares the tags found, not the guids, so zidir whose guids find no tag count as alike.
    m_mixedTags = std::any_of(zidir.begin(), zidir.end(), [&](const std::shared_ptr<NBNote> &note) {
        return manager.tagForGuid(note->tagGuid()) != first;
    });
    // Row 0 serves a mixed selection, zidir without a tag and a tag that is not listed. A tag at
    // m_tags[2] selects row 3.
    int row = 0;
    if (!m_mixedTags && first) {
        const auto found = std::find(m_tags.begin(), m_tags.end(), first);
        row = found == m_tags.end() ? 0 : int(found - m_tags.begin()) + 1;
    }
    // Ends the run of picks, so the next pick does not join the undo step of an earlier selection.
    m_tagUndoID = kNoUndoID;
    // Without the flag, selecting the row would count as a pick: a mixed selection lands on row 0
    // and would lose its tags.
    m_blockChanges = true;
    if (QStandardItem *none = m_model->item(0, kColumnName))
        none->setText(m_mixedTags ? QStringLiteral("<Mixed>") : QStringLiteral("<None>"));
    SelectAndCenter(*m_tagTable, row);
    m_showStandardButton->setChecked(NBPrefController::sharedInstance().showDefaultTags());
    m_blockChanges = false;
}

void NBFormatNoteTagVC::tableViewSelectionDidChange()
{
    if (m_blockChanges)
        return;
    const QModelIndexList rows = m_tagTable->selectionModel()->selectedRows();
    NBPageView *view = pageView();
    if (rows.isEmpty() || !view)
        return;
    openUndoRun(m_tagUndoID);
    const int row = rows.first().row();
    // Row 0 gives a null tag, which removes the tag.
    NBTag *tag = row >= 1 && row <= int(m_tags.size()) ? m_tags[size_t(row - 1)].get() : nullptr;
    // Tag notices that arrive during the call are ignored by tagsChanged, which would otherwise
    // rebuild the table while it is still reporting its selection.
    m_blockChanges = true;
    view->applyTag(tag, m_tagUndoID, false);
    m_blockChanges = false;
}

// Stays out of the run of picks by passing no undo id. The flag is left down, unlike for a pick,
// because the table still shows the old tag and a tag notice may refresh it.
void NBFormatNoteTagVC::removeTag()
{
    if (NBPageView *view = pageView())
        view->applyTag(nullptr, NBPageView::kNoUndoID, false);
}

void NBFormatNoteTagVC::customize()
{
    if (windowController())
        windowController()->editTags(0);
}

void NBFormatNoteTagVC::setShowStandard(bool show)
{
    // Stored first, because buildTagArray reads the preference.
    NBPrefController::sharedInstance().setShowDefaultTags(show);
    m_blockChanges = true;
    buildTagArray();
    reloadTable();
    m_blockChanges = false;
    selectionChanged(nullptr);
    // Raised again because the flag is a plain bool, not a count, and selectionChanged has lowered
    // it. Other listeners hear of the change, while this panel has already rebuilt its list.
    m_blockChanges = true;
    platform::Center().postNotification(QStringLiteral("hfquilo.tagUpdate"), this);
    m_blockChanges = false;
}

void NBFormatNoteTagVC::tagsChanged(const platform::Notification &notice)
{
    if (m_blockChanges || notice.object == static_cast<void *>(this))
        return;
    m_blockChanges = true;
    buildTagArray();
    reloadTable();
    m_blockChanges = false;
    // The rebuild dropped the selected row, so it is found again from the zidir.
    selectionChanged(nullptr);
}

void NBDarkTagCell::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // A cell without an image, such as that of row 0, stays blank, without even the selection
    // highlight.
    if (index.data(Qt::DecorationRole).isNull())
        return;
    // Filled before the base class paints, so that the tag's image lies on top of the gray.
    if (g_darkMode)
        painter->fillRect(option.rect, QColorFromColor(GrayColor(4)));
    QStyledItemDelegate::paint(painter, option, index);
}
