/*
 * Edits the tags in a modal window: their names, colours, pictures and categories. The dialog
 * works on copies sorted into m_categories, and installChangedTags() hands them to the tag manager
 * on OK or Apply, so Cancel drops the edits. The three options at the bottom are different: they
 * take effect at once. Changes to the categories follow one path: change the vectors, sort,
 * reloadList(), then selectTag(), which also fills the detail fields through setDetail(). The
 * functions at the end scroll a tree view so that its selection isn't stuck at an edge.
 */
#include "DialogControllers/NBTagsDialog.h"

#include "Controllers/NBPrefController.h"
#include "DialogControllers/NBDialogHelpDialog.h"
#include "Model/NBTagManager.h"
#include "NotificationCenter.h"
#include "Views/NBColorWell.h"
#include "bwLog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QFont>
#include <QHash>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QString kDragType = QStringLiteral("hfquilo.dragTag");
// Indexed by tag type, as are m_categories and g_expanded, so the order must stay that of the type
// values.
const char *const kCategoryTitles[NBTagsDialog::kCategoryCount] = {"Personal", "Deleted", "Imported", "Standard"};
// Rows hold their tag's GUID; category rows hold none.
constexpr int kGuidRole = Qt::UserRole;
constexpr int kCellSide = 32;
constexpr double kImageSide = 24;

// For the whole run of the program: the expansion of each category, the
// series shown and the series that holds the selected tag's image.
std::array<bool, NBTagsDialog::kCategoryCount> g_expanded = {true, true, true, true};
int32_t g_currentTabSeries = 0;
int32_t g_selectedTabSeries = 0;

// Tests the top byte, which must lie between 1 and 100; the lower three bytes may be anything. So
// 0x64FF0000 is valid, while 0x00FF0000 and 0x65000000 are not.
bool ColourIsValid(Kolor kolor)
{
    return kolor.value() >= 0x01000000u && kolor.value() <= 0x64FFFFFFu;
}

void PostTagUpdate()
{
    platform::Center().postNotification(QStringLiteral("hfquilo.tagUpdate"));
}

// One cell of the image matrix: the picture of its number in the series
// shown, on the highlight colour when it is the selected tag's picture.
class NBTagImageCell : public QAbstractButton
{
public:
    NBTagImageCell(NBTagsDialog &dialog, int32_t cell, QWidget *parent)
        : QAbstractButton(parent), m_dialog(dialog), m_cell(cell)
    {
        setFixedSize(kCellSide, kCellSide);
        // Without focus of its own, a clicked picture leaves the keyboard where it was, for
        // instance in the name field.
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Both the series and the cell must match. While the user leafs through another series,
        // the cell at the same place there must not look chosen.
        const bool chosen = NBTagsDialog::selectedSeries() == NBTagsDialog::currentSeries() &&
                            m_dialog.selectedCell() == m_cell;
        if (isDown() || chosen)
            painter.fillRect(rect(), palette().color(QPalette::Highlight).lighter(160));
        // Centres the picture: 32 less 24 leaves 8, so a margin of 4 on each side.
        const QRectF square(QPointF((width() - kImageSide) / 2, (height() - kImageSide) / 2),
                            QSizeF(kImageSide, kImageSide));
        // The pictures are numbered through all series: cell 3 of series 2 is picture 2 *
        // kCellsPerSeries + 3.
        const uint64_t index = uint64_t(NBTagsDialog::kCellsPerSeries * NBTagsDialog::currentSeries() + m_cell);
        m_dialog.tagManager().drawTagWithIndex(painter, index, square, true);
        // setDetail() disables the matrix as a whole, so its state is asked for here.
        // Half-transparent white makes the picture look faded.
        if (!parentWidget()->isEnabled())
            painter.fillRect(square, QColor(255, 255, 255, 128));
    }

private:
    NBTagsDialog &m_dialog;
    int32_t m_cell;
};

} // namespace

// ---- The list ----

NBTagList::NBTagList(NBTagsDialog &dialog) : QTreeWidget(&dialog), m_dialog(dialog)
{
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // CenterRow() reckons with the scroll bar's value in pixels, which holds only in this mode.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
}

// Replaces the view's own drag, which would remove the dragged row itself after a move. Only the
// tag's GUID travels, and the drop looks the tag up again. Standard tags can't be dragged.
void NBTagList::startDrag(Qt::DropActions)
{
    const std::shared_ptr<NBTag> tag = m_dialog.selectedTag();
    if (!tag || tag->type() == kTagTypeBuiltIn)
        return;
    auto *data = new QMimeData;
    data->setData(kDragType, tag->guid().toUtf8());
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    drag->exec(Qt::MoveAction);
}

// A point on a tag counts as its category, a point on a category as itself, and empty space as no
// target.
std::optional<int32_t> NBTagList::dropCategory(const QPoint &point) const
{
    const QTreeWidgetItem *item = itemAt(point);
    if (!item)
        return std::nullopt;
    const QTreeWidgetItem *category = item->parent() ? item->parent() : item;
    return indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(category));
}

void NBTagList::dragEnterEvent(QDragEnterEvent *event)
{
    // Only drags begun in this very list are let in, since the GUID has to be found among this
    // dialog's copies.
    if (event->source() == this && event->mimeData()->hasFormat(kDragType))
        event->acceptProposedAction();
    else
        event->ignore();
}

void NBTagList::dragMoveEvent(QDragMoveEvent *event)
{
    const std::shared_ptr<NBTag> tag =
        m_dialog.tagForGuid(QString::fromUtf8(event->mimeData()->data(kDragType)));
    const std::optional<int32_t> target = dropCategory(event->position().toPoint());
    // Each movable tag has just one category it may go to, so the cursor shows a refusal over the
    // others, its own included.
    if (tag && target && m_dialog.dropTarget(*tag) == target) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void NBTagList::dropEvent(QDropEvent *event)
{
    const QString guid = QString::fromUtf8(event->mimeData()->data(kDragType));
    const std::shared_ptr<NBTag> tag = m_dialog.tagForGuid(guid);
    const std::optional<int32_t> target = dropCategory(event->position().toPoint());
    // The same test as while moving, made again because the drop is what changes the categories.
    if (!tag || !target || m_dialog.dropTarget(*tag) != target) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    // The list is rebuilt from the categories: the view moves nothing itself.
    m_dialog.moveTag(guid, *target);
}

// ---- The dialog ----

NBTagsDialog::NBTagsDialog(uint32_t noteType, NBTagManager &tags, QWidget *parent)
    : QDialog(parent), m_noteType(noteType), m_tags(tags)
{
    // Sorts copies into the categories, leaving the manager's tags alone until
    // installChangedTags(). The clamp keeps the type usable as an index into m_categories.
    for (const std::shared_ptr<NBTag> &tag : m_tags.orderedTags()) {
        auto copy = std::make_shared<NBTag>(tag->copy());
        copy->setType(tag->type());
        int32_t type = std::clamp(copy->type(), int32_t(kTagTypeUser), int32_t(kTagTypeBuiltIn));
        // A removed tag that came from a notebook is listed under Imported, the same place
        // deleteTag() would put it.
        if (type == kTagTypeRemoved && copy->readFromNotebook())
            type = kTagTypeFromNotebook;
        copy->setType(type);
        m_categories[size_t(type)].push_back(copy);
    }
    buildWindow();
}

NBTagsDialog::~NBTagsDialog() = default;

// Only apply() ends the dialog with 1. OK saves the tags too but ends with 0 like Cancel, so both
// give null here. The tag returned is the dialog's copy, kept alive by the shared pointer after
// the dialog has gone.
std::shared_ptr<NBTag> NBTagsDialog::customizeTags(uint32_t noteType, QWidget *parent)
{
    NBTagsDialog dialog(noteType, NBTagManager::sharedInstance(), parent);
    const int code = dialog.exec();
    if (noteType == kScopeNone || code != 1)
        return nullptr;
    return dialog.selectedTag();
}

// Widgets made without a parent get one from the layout they end up in, so none may be left out of
// the layouts.
void NBTagsDialog::buildWindow()
{
    setWindowTitle(QStringLiteral("Customize Tags"));
    setModal(true);
    const NBPrefController &preferences = NBPrefController::sharedInstance();

    m_tagList = new NBTagList(*this);
    m_tagList->setMinimumSize(220, 300);
    m_addButton = new QToolButton;
    m_addButton->setText(QStringLiteral("+"));
    m_addButton->setToolTip(QStringLiteral("Add a new tag"));
    m_deleteButton = new QToolButton;
    m_deleteButton->setText(QStringLiteral("\u2212"));
    m_deleteButton->setToolTip(QStringLiteral("Remove the selected tag"));
    m_dupButton = new QPushButton(QStringLiteral("Duplicate"));
    auto *listButtons = new QHBoxLayout;
    listButtons->addWidget(m_addButton);
    listButtons->addWidget(m_deleteButton);
    listButtons->addStretch();
    listButtons->addWidget(m_dupButton);
    auto *left = new QVBoxLayout;
    left->addWidget(m_tagList);
    left->addLayout(listButtons);

    m_nameField = new QLineEdit;
    m_nameField->setObjectName(QStringLiteral("nameField"));
    m_forceTextButton = new QCheckBox(QStringLiteral("Text color:"));
    m_forceBackButton = new QCheckBox(QStringLiteral("Background color:"));
    m_textColorSwatch = new NBColorWell(kNoKolor);
    m_backColorSwatch = new NBColorWell(kNoKolor);
    auto *colours = new QGridLayout;
    colours->addWidget(m_forceTextButton, 0, 0);
    colours->addWidget(m_textColorSwatch, 0, 1);
    colours->addWidget(m_forceBackButton, 1, 0);
    colours->addWidget(m_backColorSwatch, 1, 1);

    m_imageMatrix = new QWidget;
    m_imageMatrix->setObjectName(QStringLiteral("imageMatrix"));
    auto *grid = new QGridLayout(m_imageMatrix);
    grid->setSpacing(2);
    for (int32_t cell = 0; cell < kCellsPerSeries; ++cell) {
        auto *button = new NBTagImageCell(*this, cell, m_imageMatrix);
        button->setToolTip(QLatin1String(TagPicture(uint64_t(cell)).name));
        connect(button, &QAbstractButton::clicked, this, [this, cell] { changeImage(cell); });
        // Five cells to a row: cell 7 goes to row 1, column 2. The cells are appended in the same
        // order, so m_cells can be indexed by cell number.
        grid->addWidget(button, cell / 5, cell % 5);
        m_cells.push_back(button);
    }
    m_seriesDown = new QToolButton;
    m_seriesDown->setArrowType(Qt::LeftArrow);
    m_seriesUp = new QToolButton;
    m_seriesUp->setArrowType(Qt::RightArrow);
    auto *series = new QHBoxLayout;
    series->addWidget(m_seriesDown);
    series->addWidget(m_imageMatrix);
    series->addWidget(m_seriesUp);

    m_sampleView = new QLabel(QStringLiteral("Sample Text"));
    m_sampleView->setAlignment(Qt::AlignCenter);
    m_sampleView->setAutoFillBackground(true);
    m_sampleView->setMinimumHeight(36);

    m_defaultMenuButton = new QCheckBox(QStringLiteral("Show standard tags in menus"));
    m_defaultMenuButton->setChecked(preferences.showDefaultTags());
    m_fillButton = new QCheckBox(QStringLiteral("Filled pictures"));
    m_backgroundButton = new QCheckBox(QStringLiteral("Draw tag backgrounds"));

    auto *right = new QVBoxLayout;
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("Name:")));
    nameRow->addWidget(m_nameField);
    right->addLayout(nameRow);
    right->addLayout(colours);
    right->addLayout(series);
    right->addWidget(m_sampleView);
    right->addStretch();
    right->addWidget(m_defaultMenuButton);
    right->addWidget(m_fillButton);
    right->addWidget(m_backgroundButton);

    auto *help = new QPushButton(QStringLiteral("?"));
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    m_applyButton = new QPushButton(m_noteType == kScopeText ? QStringLiteral("Insert") : QStringLiteral("Apply"));
    m_applyButton->setToolTip(m_noteType == kScopeText
                                  ? QStringLiteral("Insert the selected tag into the text of the note in which you're typing")
                                  : QStringLiteral("Apply the selected tag to the selected zidir"));
    m_applyButton->setVisible(m_noteType != kScopeNone);
    auto *okButton = new QPushButton(QStringLiteral("OK"));
    okButton->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(help);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(m_applyButton);
    buttons->addWidget(okButton);

    auto *columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right);
    auto *whole = new QVBoxLayout(this);
    whole->addLayout(columns);
    whole->addLayout(buttons);

    connect(m_addButton, &QToolButton::clicked, this, &NBTagsDialog::addNewTag);
    connect(m_deleteButton, &QToolButton::clicked, this, &NBTagsDialog::deleteTag);
    connect(m_dupButton, &QPushButton::clicked, this, &NBTagsDialog::duplicate);
    connect(m_seriesDown, &QToolButton::clicked, this, [this] { changeSeries(false); });
    connect(m_seriesUp, &QToolButton::clicked, this, [this] { changeSeries(true); });
    // The check boxes are connected by clicked, which setChecked() doesn't send. With toggled,
    // setDetail() filling the boxes for a newly selected tag would change that tag's colours.
    connect(m_forceTextButton, &QCheckBox::clicked, this, &NBTagsDialog::forceTextColor);
    connect(m_forceBackButton, &QCheckBox::clicked, this, &NBTagsDialog::forceBackColor);
    connect(m_textColorSwatch, &NBColorWell::kolorChanged, this, [this] {
        if (const std::shared_ptr<NBTag> tag = selectedTag()) {
            // A colour that fails the test is stored as kNoKolor, so a tag has either a usable
            // colour or none.
            tag->setTextKolor(ColourIsValid(m_textColorSwatch->kolor()) ? m_textColorSwatch->kolor() : kNoKolor);
            updateSample();
        }
    });
    connect(m_backColorSwatch, &NBColorWell::kolorChanged, this, [this] {
        if (const std::shared_ptr<NBTag> tag = selectedTag()) {
            tag->setBackKolor(ColourIsValid(m_backColorSwatch->kolor()) ? m_backColorSwatch->kolor() : kNoKolor);
            updateSample();
        }
    });
    connect(m_nameField, &QLineEdit::textEdited, this, [this](const QString &text) {
        const std::shared_ptr<NBTag> tag = selectedTag();
        // An emptied field is ignored, so the tag keeps its last name that wasn't empty. The list
        // isn't sorted again while typing; the row just shows the new text.
        if (!tag || text.isEmpty())
            return;
        tag->setName(text);
        redrawSelectedRow();
    });
    connect(m_defaultMenuButton, &QCheckBox::clicked, this, &NBTagsDialog::changeDefaultMenuOption);
    connect(m_fillButton, &QCheckBox::clicked, this, &NBTagsDialog::changeGroup);
    connect(m_backgroundButton, &QCheckBox::clicked, this, &NBTagsDialog::setDrawBackground);
    connect(help, &QPushButton::clicked, this,
            [] { NBDialogHelpDialog::giveHelp(QStringLiteral("HelpTags"), QStringLiteral("Customize Tags")); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(0); });
    connect(m_applyButton, &QPushButton::clicked, this, &NBTagsDialog::apply);
    connect(okButton, &QPushButton::clicked, this, &NBTagsDialog::ok);
    connect(m_tagList, &QTreeWidget::itemSelectionChanged, this, [this] {
        // selectTag() sets m_showing while it moves the selection, because it calls setDetail()
        // itself afterwards.
        if (!m_showing)
            setDetail(selectedTag());
    });

    // The Standard category follows the preference each time the window opens; the others stay as
    // they were left in this run.
    g_expanded[kTagTypeBuiltIn] = preferences.showDefaultTags();
    setGroupOptions();
    reloadList();
    setDetail(nullptr);
}

// Builds the tree anew from m_categories. Nothing is selected afterwards, so callers follow it
// with selectTag() or setDetail(). Signals are blocked because clearing the list would otherwise
// report a lost selection and empty the detail fields.
void NBTagsDialog::reloadList()
{
    const QSignalBlocker quiet(m_tagList);
    m_tagList->clear();
    for (int32_t type = 0; type < kCategoryCount; ++type) {
        auto *category = new QTreeWidgetItem(m_tagList, {QString::fromLatin1(kCategoryTitles[type])});
        // Categories take drops but can't be selected, so a selection is normally a tag.
        category->setFlags(Qt::ItemIsEnabled | Qt::ItemIsDropEnabled);
        for (const std::shared_ptr<NBTag> &tag : m_categories[size_t(type)]) {
            auto *row = new QTreeWidgetItem(category, {tag->name()});
            row->setData(0, kGuidRole, tag->guid());
            row->setIcon(0, QIcon(QPixmap::fromImage(m_tags.imageForIndex(tag->imageIndex(), true))));
            Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            if (type != kTagTypeBuiltIn)
                flags |= Qt::ItemIsDragEnabled;
            row->setFlags(flags);
        }
    }
    expandList();
}

void NBTagsDialog::expandList()
{
    for (int32_t type = 0; type < kCategoryCount; ++type)
        m_tagList->topLevelItem(type)->setExpanded(g_expanded[size_t(type)]);
}

std::shared_ptr<NBTag> NBTagsDialog::tagForGuid(const QString &guid) const
{
    for (const auto &category : m_categories)
        for (const std::shared_ptr<NBTag> &tag : category)
            if (tag->guid() == guid)
                return tag;
    return nullptr;
}

// Goes from the selected row through its GUID to the dialog's copy. A row without a parent is a
// category and gives null.
std::shared_ptr<NBTag> NBTagsDialog::selectedTag() const
{
    const QList<QTreeWidgetItem *> selected = m_tagList->selectedItems();
    if (selected.isEmpty() || !selected.first()->parent())
        return nullptr;
    return tagForGuid(selected.first()->data(0, kGuidRole).toString());
}

// Compares addresses, not GUIDs: the tag must be one of the objects held in m_categories, not a
// copy of it.
std::optional<std::pair<int32_t, size_t>> NBTagsDialog::locate(const NBTag &tag) const
{
    for (int32_t type = 0; type < kCategoryCount; ++type) {
        const auto &category = m_categories[size_t(type)];
        for (size_t index = 0; index < category.size(); ++index)
            if (category[index].get() == &tag)
                return std::pair{type, index};
    }
    return std::nullopt;
}

// Opens the tag's category, selects its row, scrolls to it and fills the detail fields. Null, or a
// tag that isn't in the categories, clears the selection and the fields.
void NBTagsDialog::selectTag(const std::shared_ptr<NBTag> &tag)
{
    const std::optional<std::pair<int32_t, size_t>> place = tag ? locate(*tag) : std::nullopt;
    if (!place) {
        SelectAndCenter(*m_tagList, -1);
        setDetail(nullptr);
        return;
    }
    g_expanded[size_t(place->first)] = true;
    // Brings every category back to the state in g_expanded, including those the user opened or
    // closed by hand. The count below relies on the two agreeing.
    expandList();
    // The row as shown: categories and the rows of expanded categories above it.
    int row = 0;
    // For example, with Personal open and holding 3 tags and Deleted closed, the second Imported
    // tag is at (1 + 3) + (1 + 0) + (1 + 1) = 7, counting from 0.
    for (int32_t type = 0; type < place->first; ++type)
        row += 1 + (g_expanded[size_t(type)] ? int(m_categories[size_t(type)].size()) : 0);
    row += 1 + int(place->second);
    m_showing = true;
    SelectAndCenter(*m_tagList, row);
    m_showing = false;
    setDetail(tag);
}

void NBTagsDialog::setDetail(const std::shared_ptr<NBTag> &tag)
{
    // Only personal tags can be changed or deleted. Tags of the other categories can still be
    // duplicated and applied.
    const bool editable = tag && tag->type() == kTagTypeUser;
    m_nameField->setEnabled(editable);
    m_forceTextButton->setEnabled(editable);
    m_forceBackButton->setEnabled(editable);
    m_imageMatrix->setEnabled(editable);
    m_dupButton->setEnabled(tag != nullptr);
    m_deleteButton->setEnabled(editable);
    m_applyButton->setEnabled(tag && m_noteType != kScopeNone);
    if (tag) {
        m_nameField->setText(tag->name());
        setColorSwatch(*m_backColorSwatch, *m_forceBackButton, editable, tag->backKolor());
        setColorSwatch(*m_textColorSwatch, *m_forceTextButton, editable, tag->textKolor());
        // A picture number past the end is shown as the last picture; the tag itself keeps its
        // number. Picture kCellsPerSeries + 4 gives series 1, cell 4.
        const auto image = int32_t(std::min<uint64_t>(tag->imageIndex(), kTagImageCount - 1));
        g_selectedTabSeries = image / kCellsPerSeries;
        // Turns the matrix to the series that holds the tag's picture, wherever the user had
        // leafed to.
        g_currentTabSeries = g_selectedTabSeries;
        m_selectedCell = image - kCellsPerSeries * g_selectedTabSeries;
    } else {
        m_nameField->clear();
        setColorSwatch(*m_backColorSwatch, *m_forceBackButton, false, kNoKolor);
        setColorSwatch(*m_textColorSwatch, *m_forceTextButton, false, kNoKolor);
        // No cell has the number -1, so none is highlighted.
        m_selectedCell = -1;
        g_selectedTabSeries = g_currentTabSeries;
    }
    updateImages();
    updateSample();
}

// The box shows whether there is a colour, and the well can be used only when there is one. To
// give a tag its first colour, the user therefore ticks the box.
void NBTagsDialog::setColorSwatch(NBColorWell &well, QCheckBox &box, bool enable, Kolor kolor)
{
    const bool valid = ColourIsValid(kolor);
    well.setEnabled(valid && enable);
    box.setChecked(valid);
    well.setKolor(kolor);
}

// Hides the arrow at either end of the series and renews the tool tips. The cells look up the
// current series as they paint, so repainting the matrix is enough to change the pictures.
void NBTagsDialog::updateImages()
{
    m_seriesDown->setVisible(g_currentTabSeries > 0);
    m_seriesUp->setVisible(g_currentTabSeries < kSeriesCount - 1);
    for (int32_t cell = 0; cell < kCellsPerSeries; ++cell)
        m_cells[size_t(cell)]->setToolTip(
            QLatin1String(TagPicture(uint64_t(kCellsPerSeries * g_currentTabSeries + cell)).name));
    m_imageMatrix->update();
}

// The sample appears only when the selected tag has a colour of its own. If it has just one of the
// two, black text or a white background stands in for the other.
void NBTagsDialog::updateSample()
{
    const std::shared_ptr<NBTag> tag = selectedTag();
    const bool back = tag && ColourIsValid(tag->backKolor());
    const bool text = tag && ColourIsValid(tag->textKolor());
    m_sampleView->setVisible(back || text);
    if (!back && !text)
        return;
    QFont font = QApplication::font();
    font.setPointSize(16);
    m_sampleView->setFont(font);
    QPalette palette = m_sampleView->palette();
    const Kolor ink = text ? tag->textKolor() : Kolor(0, 0, 0, 100);
    const Kolor paper = back ? tag->backKolor() : Kolor(255, 255, 255, 100);
    palette.setColor(QPalette::WindowText, QColor(ink.red, ink.green, ink.blue));
    palette.setColor(QPalette::Window, QColor(paper.red, paper.green, paper.blue));
    m_sampleView->setPalette(palette);
}

// Updates the row in place. Rebuilding the list here would drop the selection and with it the tag
// being edited.
void NBTagsDialog::redrawSelectedRow()
{
    const QList<QTreeWidgetItem *> selected = m_tagList->selectedItems();
    const std::shared_ptr<NBTag> tag = selectedTag();
    if (selected.isEmpty() || !tag)
        return;
    selected.first()->setText(0, tag->name());
    selected.first()->setIcon(0, QIcon(QPixmap::fromImage(m_tags.imageForIndex(tag->imageIndex(), true))));
}

void NBTagsDialog::sortCategory(int32_t type)
{
    auto &category = m_categories[size_t(type)];
    std::stable_sort(category.begin(), category.end(),
                     [](const std::shared_ptr<NBTag> &a, const std::shared_ptr<NBTag> &b) { return a->sortsBefore(*b); });
}

// The order matters: the vector is sorted before the list is built from it, and the list is built
// before the row is selected. The name is then selected, ready to be typed over.
void NBTagsDialog::addTag(const std::shared_ptr<NBTag> &tag)
{
    tag->setType(kTagTypeUser);
    m_categories[kTagTypeUser].push_back(tag);
    sortCategory(kTagTypeUser);
    g_expanded[kTagTypeUser] = true;
    reloadList();
    selectTag(tag);
    m_nameField->setFocus();
    m_nameField->selectAll();
}

void NBTagsDialog::addNewTag()
{
    auto tag = std::make_shared<NBTag>();
    tag->setName(QStringLiteral("New Tag"));
    addTag(tag);
}

void NBTagsDialog::duplicate()
{
    const std::shared_ptr<NBTag> selected = selectedTag();
    if (!selected)
        return;
    auto copy = std::make_shared<NBTag>(selected->copy());
    // Tags are looked up by GUID and the first match wins, so a copy with its original's GUID
    // could not be reached reliably.
    copy->setGuid(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    // As a tag of the user's own, the copy goes to Deleted when removed, not to Imported.
    copy->setReadFromNotebook(false);
    addTag(copy);
}

void NBTagsDialog::deleteTag()
{
    const std::shared_ptr<NBTag> tag = selectedTag();
    if (!tag)
        return;
    if (tag->type() != kTagTypeUser) {
        LogString("Deleting something other than user tag");
        return;
    }
    auto &personal = m_categories[kTagTypeUser];
    const auto found = std::find(personal.begin(), personal.end(), tag);
    const size_t position = size_t(found - personal.begin());
    personal.erase(found);
    // Deleting only moves the tag to another category, from which it can be dragged back.
    const int32_t target = tag->readFromNotebook() ? kTagTypeFromNotebook : kTagTypeRemoved;
    tag->setType(target);
    m_categories[size_t(target)].push_back(tag);
    sortCategory(target);
    reloadList();
    if (personal.empty())
        selectTag(nullptr);
    else
        selectTag(personal[std::min(position, personal.size() - 1)]);
}

// Names the one category a tag may be dragged to. Personal tags go to Imported or Deleted
// depending on where they came from, those two go back to Personal, and Standard tags go nowhere.
std::optional<int32_t> NBTagsDialog::dropTarget(const NBTag &tag) const
{
    switch (tag.type()) {
    case kTagTypeUser:
        return tag.readFromNotebook() ? kTagTypeFromNotebook : kTagTypeRemoved;
    case kTagTypeRemoved:
    case kTagTypeFromNotebook:
        return kTagTypeUser;
    default:
        return std::nullopt;
    }
}

void NBTagsDialog::moveTag(const QString &guid, int32_t target)
{
    const std::shared_ptr<NBTag> tag = tagForGuid(guid);
    if (!tag || dropTarget(*tag) != target)
        return;
    // A tag's type must match the category that holds it. The source is looked up by the old type,
    // so it has to be found before setType().
    auto &source = m_categories[size_t(tag->type())];
    source.erase(std::find(source.begin(), source.end(), tag));
    tag->setType(target);
    m_categories[size_t(target)].push_back(tag);
    sortCategory(target);
    g_expanded[size_t(target)] = true;
    reloadList();
    selectTag(tag);
}

void NBTagsDialog::changeImage(int32_t cell)
{
    const std::shared_ptr<NBTag> tag = selectedTag();
    if (!tag || tag->type() != kTagTypeUser)
        return;
    // The tag gets its number first, since the row's icon is drawn from it. The chosen series and
    // cell are then set to match, which moves the highlight.
    tag->setImageIndex(uint64_t(kCellsPerSeries * g_currentTabSeries + cell));
    g_selectedTabSeries = g_currentTabSeries;
    m_selectedCell = cell;
    redrawSelectedRow();
    updateImages();
    updateSample();
}

// Only leafs through the pictures, stopping at the first and last series; the tag's picture stays
// as it is.
void NBTagsDialog::changeSeries(bool up)
{
    g_currentTabSeries = std::clamp(g_currentTabSeries + (up ? 1 : -1), 0, kSeriesCount - 1);
    updateImages();
}

// Ticking the box starts with black, which the user can then change in the well; clearing it
// removes the colour.
void NBTagsDialog::forceTextColor(bool on)
{
    const std::shared_ptr<NBTag> tag = selectedTag();
    if (!tag)
        return;
    tag->setTextKolor(on ? Kolor(0, 0, 0, 100) : kNoKolor);
    setColorSwatch(*m_textColorSwatch, *m_forceTextButton, true, tag->textKolor());
    updateSample();
}

void NBTagsDialog::forceBackColor(bool on)
{
    const std::shared_ptr<NBTag> tag = selectedTag();
    if (!tag)
        return;
    // A new background starts with the highlight colour used last. The box and well are then set
    // from what the tag really holds.
    tag->setBackKolor(on ? NBPrefController::sharedInstance().mostRecentHighlight() : kNoKolor);
    setColorSwatch(*m_backColorSwatch, *m_forceBackButton, true, tag->backKolor());
    updateSample();
}

// Written to the preferences at once, so Cancel doesn't undo it. It also opens or closes the
// Standard category in the list.
void NBTagsDialog::changeDefaultMenuOption(bool show)
{
    NBPrefController::sharedInstance().setShowDefaultTags(show);
    m_defaultMenuButton->setChecked(show);
    g_expanded[kTagTypeBuiltIn] = show;
    expandList();
    PostTagUpdate();
}

void NBTagsDialog::setGroupOptions()
{
    m_backgroundButton->setChecked(m_tags.drawBackground());
    m_fillButton->setChecked(m_tags.tagGroup() == 0);
}

void NBTagsDialog::changeGroup(bool filled)
{
    // Group 0 is the filled set of pictures, group 1 the other. Like the background option it goes
    // straight to the manager, and the boxes are then set again from the manager's values.
    m_tags.setTagGroup(filled ? 0 : 1);
    setGroupOptions();
    m_imageMatrix->update();
    PostTagUpdate();
}

void NBTagsDialog::setDrawBackground(bool draw)
{
    m_tags.setDrawBackground(draw);
    setGroupOptions();
    m_imageMatrix->update();
    PostTagUpdate();
}

// Gives the manager fresh copies, so the dialog's objects and the manager's stay separate. Tags of
// all four categories go in, deleted ones too, each with its current type.
void NBTagsDialog::installChangedTags()
{
    QHash<QString, std::shared_ptr<NBTag>> tags;
    for (const auto &category : m_categories)
        for (const std::shared_ptr<NBTag> &tag : category)
            tags.insert(tag->guid(), std::make_shared<NBTag>(*tag));
    m_tags.setTags(tags);
    m_tags.saveTags();
}

void NBTagsDialog::ok()
{
    installChangedTags();
    done(0);
}

void NBTagsDialog::apply()
{
    installChangedTags();
    done(1);
}

int32_t NBTagsDialog::currentSeries()
{
    return g_currentTabSeries;
}

int32_t NBTagsDialog::selectedSeries()
{
    return g_selectedTabSeries;
}

// ---- Centring a list's selection ----

namespace {

// Counts only rows that are showing, since indexBelow() skips the children of closed items. A
// number past the last row gives an invalid index.
QModelIndex ShownRow(QTreeView &view, int row)
{
    QModelIndex index = view.model()->index(0, 0);
    for (int at = 0; at < row && index.isValid(); ++at)
        index = view.indexBelow(index);
    return index;
}

// The reverse of ShownRow(): gives -1 when the target isn't showing, as inside a closed category.
int ShownRowOf(QTreeView &view, const QModelIndex &target)
{
    int row = 0;
    for (QModelIndex index = view.model()->index(0, 0); index.isValid(); index = view.indexBelow(index), ++row)
        if (index == target)
            return row;
    return -1;
}

} // namespace

void SelectAndCenter(QTreeView &view, int row)
{
    if (row < 0) {
        view.clearSelection();
        return;
    }
    const QModelIndex index = ShownRow(view, row);
    if (!index.isValid())
        return;
    view.selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The current row is moved without touching the selection that was just made.
    view.selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    CenterSelection(view);
}

void CenterSelection(QTreeView &view)
{
    const QModelIndexList selected = view.selectionModel()->selectedRows();
    if (selected.isEmpty())
        return;
    // Scrolling the row into view comes first, because CenterRow() only corrects a row that lies
    // close to the top or bottom edge.
    view.scrollTo(selected.first());
    CenterRow(view, ShownRowOf(view, selected.first()));
}

void CenterRow(QTreeView &view, int row)
{
    const QModelIndex index = ShownRow(view, row);
    if (!index.isValid())
        return;
    QScrollBar *bar = view.verticalScrollBar();
    // In content coordinates: the visible band starts at the scroll offset.
    const int top = bar->value();
    const int height = view.viewport()->height();
    const QRect rect = view.visualRect(index);
    const int rowTop = rect.top() + top;
    // A row nearer to an edge than its own height is moved inwards; others stay put. Take a view
    // 300 high, scrolled to 100, with rows 20 high. A row 10 below the top edge sets the bar to
    // 100 - 100 = 0 and lands at 110. One at 270, with 10 left beneath it, sets the bar to 100 +
    // 200 = 300 and lands at 70. The scroll bar keeps the value within its range, so near the ends
    // the row moves less.
    if (rect.height() > rowTop - top)
        bar->setValue(top - int(std::floor(height / 3.0)));
    else if (rect.height() > (top + height) - (rowTop + rect.height()))
        bar->setValue(top + int(std::floor(2.0 * height / 3.0)));
}
