#pragma once

#include "Model/NBTag.h"

#include <QDialog>
#include <QLabel>
#include <QString>
#include <QTreeWidget>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class NBColorWell;
class NBTagManager;
class NBTagsDialog;
class QAbstractButton;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QToolButton;

// The tags dialog's list: the four categories and their tags. A personal,
// deleted or imported tag can be dragged to the category it may go to.
class NBTagList : public QTreeWidget
{
    Q_OBJECT

public:
    explicit NBTagList(NBTagsDialog &dialog);

protected:
    void startDrag(Qt::DropActions actions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // The category a drop at the point would go to; none where it is refused.
    std::optional<int32_t> dropCategory(const QPoint &point) const;

    NBTagsDialog &m_dialog;
};

// The modal dialog in which the user makes, edits, removes and restores
// personal tags, sets the tag options and may pick a tag to apply. It edits
// copies of the tag manager's tags, each in the category of its type
// (a removed tag read from a notebook shows as imported), and installs them
// all together on OK or Apply; Cancel drops them. The tag manager's options
// and the standard-tags option take effect at once.
class NBTagsDialog : public QDialog
{
    Q_OBJECT

public:
    // What the chosen tag is for: nothing (no Apply button), the text being
    // typed ("Insert"), or the selected zidir.
    static constexpr uint32_t kScopeNone = 0;
    static constexpr uint32_t kScopeZidir = 4;
    static constexpr uint32_t kScopeText = 8;
    static constexpr int32_t kCategoryCount = 4;
    static constexpr int32_t kSeriesCount = 3;
    static constexpr int32_t kCellsPerSeries = 25;

    NBTagsDialog(uint32_t noteType, NBTagManager &tags, QWidget *parent = nullptr);
    ~NBTagsDialog() override;

    // Runs the dialog; the tag selected when it ended with Apply (none for
    // scope 0, or when it ended otherwise). The tag is the dialog's copy: the
    // tag manager holds the installed one under its GUID.
    static std::shared_ptr<NBTag> customizeTags(uint32_t noteType, QWidget *parent);

    // The selected tag; none when a category or nothing is selected.
    std::shared_ptr<NBTag> selectedTag() const;
    const std::vector<std::shared_ptr<NBTag>> &category(int32_t type) const { return m_categories[size_t(type)]; }
    // Selects the tag and shows it (none: no selection, empty detail).
    void selectTag(const std::shared_ptr<NBTag> &tag);
    // The tag's category when it may be dropped there; none otherwise.
    std::optional<int32_t> dropTarget(const NBTag &tag) const;
    // Moves the tag from its category into the target one (a drop).
    void moveTag(const QString &guid, int32_t target);
    std::shared_ptr<NBTag> tagForGuid(const QString &guid) const;

    // The actions.
    void addTag(const std::shared_ptr<NBTag> &tag);
    void addNewTag();
    void deleteTag();
    void duplicate();
    void changeImage(int32_t cell);
    void changeSeries(bool up);
    void forceTextColor(bool on);
    void forceBackColor(bool on);
    void changeDefaultMenuOption(bool show);
    void changeGroup(bool filled);
    void setDrawBackground(bool draw);
    void ok();
    void apply();
    void installChangedTags();

    // The parts, for tests and the image cells.
    NBTagList *tagList() const { return m_tagList; }
    QLineEdit *nameField() const { return m_nameField; }
    QPushButton *applyButton() const { return m_applyButton; }
    QWidget *imageMatrix() const { return m_imageMatrix; }
    QWidget *sampleView() const { return m_sampleView; }
    QToolButton *seriesDownButton() const { return m_seriesDown; }
    QToolButton *seriesUpButton() const { return m_seriesUp; }
    NBTagManager &tagManager() const { return m_tags; }
    // The series shown and the one that holds the selected tag's image; the
    // matrix's selected cell (-1: none).
    static int32_t currentSeries();
    static int32_t selectedSeries();
    int32_t selectedCell() const { return m_selectedCell; }

private:
    void buildWindow();
    void reloadList();
    void setDetail(const std::shared_ptr<NBTag> &tag);
    // A colour row: valid colours (opacity 1 to 100) check the box and
    // enable the well when the row is enabled.
    static void setColorSwatch(NBColorWell &well, QCheckBox &box, bool enable, Kolor kolor);
    void setGroupOptions();
    void expandList();
    void updateImages();
    void updateSample();
    void sortCategory(int32_t type);
    // Where the tag is: its category and index; none when not listed.
    std::optional<std::pair<int32_t, size_t>> locate(const NBTag &tag) const;
    void redrawSelectedRow();

    uint32_t m_noteType;
    NBTagManager &m_tags;
    std::array<std::vector<std::shared_ptr<NBTag>>, kCategoryCount> m_categories;
    int32_t m_selectedCell = -1;
    bool m_showing = false;

    NBTagList *m_tagList = nullptr;
    QLineEdit *m_nameField = nullptr;
    QCheckBox *m_defaultMenuButton = nullptr;
    QCheckBox *m_backgroundButton = nullptr;
    QCheckBox *m_fillButton = nullptr;
    QCheckBox *m_forceTextButton = nullptr;
    QCheckBox *m_forceBackButton = nullptr;
    NBColorWell *m_textColorSwatch = nullptr;
    NBColorWell *m_backColorSwatch = nullptr;
    QWidget *m_imageMatrix = nullptr;
    std::vector<QAbstractButton *> m_cells;
    QToolButton *m_seriesDown = nullptr;
    QToolButton *m_seriesUp = nullptr;
    QToolButton *m_addButton = nullptr;
    QToolButton *m_deleteButton = nullptr;
    QPushButton *m_dupButton = nullptr;
    QPushButton *m_applyButton = nullptr;
    QLabel *m_sampleView = nullptr;
};

// Lists that select a row bring it to the middle of the view: a row in the
// top or bottom band of the visible rows scrolls by a third or two thirds of
// the view's height. Rows are counted as shown (expanded children included).
// A negative row clears the selection; a row past the end changes nothing.
void SelectAndCenter(QTreeView &view, int row);
void CenterSelection(QTreeView &view);
void CenterRow(QTreeView &view, int row);
