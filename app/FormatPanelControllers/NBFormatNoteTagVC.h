#pragma once

#include "FormatPanelControllers/NBFormatModelVC.h"

#include <QStyledItemDelegate>

#include <memory>
#include <vector>

class NBTag;
class QCheckBox;
class QStandardItemModel;
class QTreeView;

// The tags that may be given to zidir, listed under a first row that stands
// for no tag; selecting a row gives its tag to every selected note. Rows
// chosen one after another while nothing else changes the notebook are one
// "Tag" step; a refresh starts a new one. Where the number keys apply tags,
// a column shows each row's key as the menus do.
class NBFormatNoteTagVC : public NBFormatModelVC
{
    Q_OBJECT

public:
    // The list's columns.
    enum Column { kColumnTag, kColumnName, kColumnKey, kColumnCount };

    using NBFormatModelVC::NBFormatModelVC;

    void selectionChanged(const platform::Notification *notice) override;
    // Lists the tags shown on the menus anew.
    void buildTagArray();
    // The tags changed elsewhere ("hfquilo.tagUpdate", "hfquilo.tagChange").
    void tagsChanged(const platform::Notification &notice);
    // Whether the built-in tags are offered, from the check box.
    void setShowStandard(bool show);
    // Takes the tag off every selected note, as a step of its own.
    void removeTag();
    // Opens the tags dialog for the window, which applies the tag chosen there.
    void customize();

    QTreeView *tagTable() const { return m_tagTable; }
    QCheckBox *showStandardButton() const { return m_showStandardButton; }
    const std::vector<std::shared_ptr<NBTag>> &tags() const { return m_tags; }
    bool mixedTags() const { return m_mixedTags; }

protected:
    QWidget *loadView() override;
    void awakeFromNib() override;

private:
    // Fills the list's rows from the tags.
    void reloadTable();
    // The user chose a row.
    void tableViewSelectionDidChange();

    bool m_blockChanges = false;
    std::vector<std::shared_ptr<NBTag>> m_tags;
    QTreeView *m_tagTable = nullptr;
    QStandardItemModel *m_model = nullptr;
    uint32_t m_tagUndoID = kStartUndoID;
    bool m_mixedTags = false;
    QCheckBox *m_showStandardButton = nullptr;
};

// Draws a tag's picture in the list; in dark mode on the library's mid grey,
// so that dark pictures stay visible. A cell without a picture draws nothing.
class NBDarkTagCell : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
