/*
 * Builds the preferences dialog: a bar of pane icons on top and, under it, a container with twelve
 * panes that start out hidden. The pane builders call the add helpers here, which create a
 * control, put it in the pane's layout and connect it to the controller. Check boxes, pop-ups and
 * measure fields also leave a refresher behind, and refreshBoundControls runs these to show the
 * controller's values again. User changes thus flow through setters to the controller and come
 * back through getters, with signals blocked on the way back so that the two cannot chase each
 * other.
 */
#include "Controllers/NBPrefWindow.h"

#include "Controllers/NBPrefController.h"
#include "Views/NBColorWell.h"

#include "BWMeasureFormatter.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The last number in a row equals the row's index, and that index is also the pane number used by
// makePane. Moving or inserting a row means renumbering and changing the numbers the pane builders
// pass.
const BWToolbarItem kPaneItems[kPrefPaneCount] = {
    {"27B4A275-DDF5-4F41-9AF8-9D277CC0AFF3", "PrefAppearance", "Appearance", {}, "changePrefPane", {}, 0},
    {"A470135C-9D34-4918-A258-78C14E4E617E", "ColorTool", "Colors", {}, "changePrefPane", {}, 1},
    {"E9B28346-B4E6-4E8C-BA49-482974173D9D", "PrefEdit", "Edit", {}, "changePrefPane", {}, 2},
    {"DA0E0F7A-DCDB-4939-A2A4-AEDA0A32F012", "PrefBackup", "Files", {}, "changePrefPane", {}, 3},
    {"EF6CAFBB-9014-465D-BB12-B378EBBE49C0", "PrefImport", "Import", {}, "changePrefPane", {}, 4},
    {"E07D4995-9E2A-4595-8331-CD725C79A914", "PrefText", "Keyboard", {}, "changePrefPane", {}, 5},
    {"25FFE75D-C9AD-492A-92E4-3A1E248FC8E5", "PrefNavigate", "Navigation", {}, "changePrefPane", {}, 6},
    {"42614AC1-C24B-4D2E-AB23-D6D11C29459D", "PrefNewPage", "New Pages", {}, "changePrefPane", {}, 7},
    {"129A0047-ED35-445D-BFAB-967E5254AE70", "PrefPdf", "PDF", {}, "changePrefPane", {}, 8},
    {"AB295B4C-4F52-4F34-B736-D989B169F265", "Microphone", "Recording", {}, "changePrefPane", {}, 9},
    {"36400657-D508-4EBB-BAEA-6255DB592816", "PrefShortcut", "Shortcuts", {}, "changePrefPane", {}, 10},
    {"0289CB81-C4F4-49D1-A5B1-F94000FFC9A6", "PrefText2", "Text", {}, "changePrefPane", {}, 11},
};

// The narrowest pane; the window is as wide as its bar of pane icons, when wider.
constexpr int kMinimumPaneWidth = 620;

} // namespace

// The toolbar comes first because its preferred width settles m_paneWidth, which makePane then
// fixes on the panes. A bar wanting 700 gives 700; one wanting 580 gives the minimum of 620.
NBPrefWindow::NBPrefWindow(NBPrefController &controller) : m_controller(controller)
{
    setWindowTitle(QStringLiteral("Preferences"));
    setObjectName(QStringLiteral("preferencesWindow"));
    setModal(false);
    toolbarView = new BWToolbarView(*this, this);
    m_paneWidth = std::max(kMinimumPaneWidth, toolbarView->sizeHint().width());
    toolbarView->setGeometry(0, 0, m_paneWidth, BWToolbarView::modeMetrics(BWToolbarMode::IconAndText).barHeight);
    containerView = new QWidget(this);
    // The container begins with no height, as no pane is showing yet.
    containerView->setGeometry(0, BWToolbarView::modeMetrics(BWToolbarMode::IconAndText).barHeight, m_paneWidth, 0);
    buildAppearancePane();
    buildColorPane();
    buildEditPane();
    buildFilePane();
    buildImportPane();
    buildKeyboardPane();
    buildNavigationPane();
    buildNewPagesPane();
    buildPdfPane();
    buildRecordPane();
    buildShortcutPane();
    buildTextPane();
    // Just as tall as the bar for now; room for a pane has to be added when one is shown.
    resize(m_paneWidth, BWToolbarView::modeMetrics(BWToolbarMode::IconAndText).barHeight);
}

NBPrefWindow::~NBPrefWindow() = default;

QString NBPrefWindow::toolbarGuid() const
{
    return QStringLiteral("A446995D-87B2-4633-BFC0-1F1DC1419B8E");
}

// Returns a view of the constant table, which lives as long as the program, so nothing is copied
// and the span stays valid.
std::span<const BWToolbarItem> NBPrefWindow::toolbarItems() const
{
    return kPaneItems;
}

// The default bar is the full table in its own order.
QStringList NBPrefWindow::defaultToolbarItems() const
{
    QStringList guids;
    for (const BWToolbarItem &item : kPaneItems)
        guids.append(item.guid);
    return guids;
}

// The icons share one action name; the selected tag tells them apart and is passed on as the pane
// number. Other action names are ignored.
void NBPrefWindow::toolbarAction(const QString &actionName, BWToolbarView &toolbar)
{
    if (actionName == QStringLiteral("changePrefPane"))
        m_controller.changePrefPaneCore(static_cast<int32_t>(toolbar.selectedTag()));
}

// Call this after the controller's values changed by some way other than these controls. The
// refreshers hold plain pointers to their controls, so a bound control must not be deleted while
// the window lives.
void NBPrefWindow::refreshBoundControls()
{
    for (const Refresh &refresh : m_refreshers)
        refresh();
}

void NBPrefWindow::moveEvent(QMoveEvent *event)
{
    BWValidatedDialog::moveEvent(event);
    // Moves made while the window is hidden, such as placing it before it is shown, do not count
    // as the user's choice of position.
    if (isVisible())
        m_controller.rememberPanelPosition();
}

// Closing (the close button or Escape) only hides the window; a field being
// edited ends its edit first, and what was changed is written.
void NBPrefWindow::reject()
{
    // Taking the focus away makes a line edit with acceptable text emit editingFinished, which
    // runs its setter. This must precede writeIfChanged, or the last edit would miss the write.
    setFocus(Qt::OtherFocusReason);
    m_controller.rememberPanelPosition();
    m_controller.writeIfChanged();
    BWValidatedDialog::reject();
}

// The pane number must be a valid index of kPaneItems; it is not checked here. The new layout is
// handed back through the reference parameter, for the add helpers to fill.
QWidget *NBPrefWindow::makePane(int32_t pane, QVBoxLayout *&layout)
{
    auto *view = new QWidget(containerView);
    // The object name is the label plus Pane, spaces kept: "Colors" gives "ColorsPane", "New
    // Pages" gives "New PagesPane". Changing a label therefore changes the name by which the pane
    // can be looked up.
    view->setObjectName(QString::fromLatin1(kPaneItems[pane].label.toLatin1()).append(QStringLiteral("Pane")));
    view->setFixedWidth(m_paneWidth);
    view->hide();
    layout = new QVBoxLayout(view);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->setSpacing(6);
    panes[size_t(pane)] = view;
    return view;
}

// Binds a check box to a getter and setter of the controller. The optional after runs once the
// setter has returned, so it sees the new value.
QCheckBox *NBPrefWindow::addCheck(QVBoxLayout *layout, const QString &title, const char *name,
                                  bool (NBPrefController::*get)() const, void (NBPrefController::*set)(bool),
                                  std::function<void()> after)
{
    auto *box = new QCheckBox(title);
    box->setObjectName(QString::fromLatin1(name));
    layout->addWidget(box);
    m_refreshers.push_back([this, box, get] {
        // setChecked emits toggled when the state changes; unblocked, a refresh would call the
        // setter and after as though the user had clicked.
        const QSignalBlocker quiet(box);
        box->setChecked((m_controller.*get)());
    });
    // Runs the refresher just added, so the box starts with the controller's value.
    m_refreshers.back()();
    connect(box, &QCheckBox::toggled, this, [this, set, after](bool on) {
        (m_controller.*set)(on);
        if (after)
            after();
    });
    return box;
}

// Each item carries its value as data, so the order and wording of the items can change without
// touching what the controller receives. Value must be the same type as in the getter and setter,
// as the variant is both filled and read with it.
template <typename Value>
QComboBox *NBPrefWindow::addPopup(QVBoxLayout *layout, const QString &title, const char *name,
                                  std::initializer_list<std::pair<const char *, Value>> items,
                                  Value (NBPrefController::*get)() const, void (NBPrefController::*set)(Value),
                                  std::function<void()> after)
{
    auto *row = new QHBoxLayout;
    auto *popup = new QComboBox;
    popup->setObjectName(QString::fromLatin1(name));
    for (const auto &[text, value] : items)
        popup->addItem(QString::fromUtf8(text), QVariant::fromValue(value));
    row->addWidget(new QLabel(title));
    row->addWidget(popup);
    row->addStretch();
    layout->addLayout(row);
    m_refreshers.push_back([this, popup, get] {
        const QSignalBlocker quiet(popup);
        // If no item has the controller's value, findData gives -1 and the pop-up shows no
        // selection; the controller's value is left as it is.
        popup->setCurrentIndex(popup->findData(QVariant::fromValue((m_controller.*get)())));
    });
    m_refreshers.back()();
    // Unlike currentIndexChanged, activated comes from the user alone, and also when the item
    // already showing is picked again; the setter and after then run once more.
    connect(popup, &QComboBox::activated, this, [this, popup, set, after](int index) {
        (m_controller.*set)(popup->itemData(index).template value<Value>());
        if (after)
            after();
    });
    return popup;
}

// The panes, in files of their own, bind pop-ups to these kinds of values.
template QComboBox *NBPrefWindow::addPopup<int32_t>(QVBoxLayout *, const QString &, const char *,
                                                    std::initializer_list<std::pair<const char *, int32_t>>,
                                                    int32_t (NBPrefController::*)() const,
                                                    void (NBPrefController::*)(int32_t), std::function<void()>);
// The template's body is in this source file, so binding a pop-up to a further type needs another
// line like these, or the pane using it will not link.
template QComboBox *NBPrefWindow::addPopup<uint64_t>(QVBoxLayout *, const QString &, const char *,
                                                     std::initializer_list<std::pair<const char *, uint64_t>>,
                                                     uint64_t (NBPrefController::*)() const,
                                                     void (NBPrefController::*)(uint64_t), std::function<void()>);

// Binds a text field to a measure between the two limits. The formatter serves both as validator
// and as converter in both directions, and is handed back through the reference so that the caller
// can adjust it. The field is its parent and deletes it.
QLineEdit *NBPrefWindow::addMeasureField(QVBoxLayout *layout, const QString &title, const char *name,
                                         measure minimum, measure maximum, measure (NBPrefController::*get)() const,
                                         void (NBPrefController::*set)(measure), BWMeasureFormatter *&formatter,
                                         std::function<void()> after)
{
    auto *row = new QHBoxLayout;
    auto *field = new QLineEdit;
    field->setObjectName(QString::fromLatin1(name));
    field->setFixedWidth(110);
    formatter = new BWMeasureFormatter(field);
    formatter->setMinimum(minimum);
    formatter->setMaximum(maximum);
    field->setValidator(formatter);
    watchField(field);
    row->addWidget(new QLabel(title));
    row->addWidget(field);
    row->addStretch();
    layout->addLayout(row);
    // The lambdas keep this copy of the pointer, so they stay with their own formatter even if the
    // caller's variable is later reused for another field.
    BWMeasureFormatter *fieldFormatter = formatter;
    m_refreshers.push_back([this, field, fieldFormatter, get] {
        const QSignalBlocker quiet(field);
        // A value the formatter cannot express leaves the field empty.
        field->setText(fieldFormatter->stringForObjectValue(QVariant::fromValue((m_controller.*get)())).value_or(QString()));
    });
    m_refreshers.back()();
    connect(field, &QLineEdit::editingFinished, this, [this, field, fieldFormatter, set, after] {
        QVariant value;
        // Text that does not convert is dropped: neither the setter nor after runs, and the
        // controller keeps its former value. The field itself is not put back until the next
        // refresh.
        if (!fieldFormatter->getObjectValue(&value, field->text(), nullptr))
            return;
        (m_controller.*set)(value.value<measure>());
        if (after)
            after();
    });
    return field;
}

// Unlike the bound controls above, a well gets no refresher and no setter: the caller reads the
// new colour from the returned well inside changed, and must update the well itself when the
// colour changes elsewhere. Passing null for reset leaves the button out; otherwise the caller
// gets it unconnected and gives it its action.
NBColorWell *NBPrefWindow::addWell(QVBoxLayout *layout, const QString &title, const char *name, Kolor shown,
                                   Kolor fallback, std::function<void()> changed, QPushButton **reset)
{
    auto *row = new QHBoxLayout;
    auto *well = new NBColorWell(fallback);
    well->setObjectName(QString::fromLatin1(name));
    // Set before the connection below, so showing the first colour does not call changed.
    well->setKolor(shown);
    row->addWidget(well);
    row->addWidget(new QLabel(title));
    if (reset) {
        *reset = new QPushButton(QStringLiteral("Reset"));
        row->addWidget(*reset);
    }
    row->addStretch();
    layout->addLayout(row);
    connect(well, &NBColorWell::kolorChanged, this, std::move(changed));
    return well;
}

QPushButton *NBPrefWindow::addButton(QVBoxLayout *layout, const QString &title, const char *name,
                                     std::function<void()> clicked)
{
    auto *button = new QPushButton(title);
    button->setObjectName(QString::fromLatin1(name));
    auto *row = new QHBoxLayout;
    row->addWidget(button);
    // The stretch takes the spare width, so the button keeps its natural size at the left.
    row->addStretch();
    layout->addLayout(row);
    connect(button, &QPushButton::clicked, this, std::move(clicked));
    return button;
}

// Makes a titled set of radio buttons of which one at a time can be on. None is checked at first;
// the caller checks one through the returned group.
QButtonGroup *NBPrefWindow::addMatrix(QVBoxLayout *layout, const QString &title, const char *name,
                                      const QStringList &rows, Qt::Orientation orientation,
                                      std::function<void(int)> chosen)
{
    // Belongs to the window, as a button group is not a widget and the layout cannot own it.
    auto *group = new QButtonGroup(this);
    group->setObjectName(QString::fromLatin1(name));
    layout->addWidget(new QLabel(title));
    QBoxLayout *box = orientation == Qt::Vertical ? static_cast<QBoxLayout *>(new QVBoxLayout)
                                                  : static_cast<QBoxLayout *>(new QHBoxLayout);
    box->setContentsMargins(16, 0, 0, 0);
    for (int row = 0; row < rows.size(); ++row) {
        auto *button = new QRadioButton(rows[row]);
        // The row number serves as the button's id and is what chosen receives: a click on the
        // third button gives 2. Reordering the rows therefore changes the meaning of the numbers.
        group->addButton(button, row);
        box->addWidget(button);
    }
    if (orientation == Qt::Horizontal)
        box->addStretch();
    layout->addLayout(box);
    // idClicked answers clicks, not setChecked, so the caller can select a button from code
    // without chosen being called.
    connect(group, &QButtonGroup::idClicked, this, std::move(chosen));
    return group;
}

// The path label starts empty and is not bound to the controller: the caller fills it at first and
// again after choose has picked another folder.
QLabel *NBPrefWindow::addFolderRow(QVBoxLayout *layout, const QString &title, const char *name,
                                   std::function<void()> choose, std::function<void()> show)
{
    layout->addWidget(new QLabel(title));
    auto *row = new QHBoxLayout;
    auto *path = new QLabel;
    path->setObjectName(QString::fromLatin1(name));
    path->setMinimumWidth(340);
    path->setFrameShape(QFrame::StyledPanel);
    // Lets the user select the path with the mouse to copy it, though it cannot be edited.
    path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *chooseButton = new QPushButton(QStringLiteral("Choose\u2026"));
    auto *showButton = new QPushButton(QStringLiteral("Show"));
    // The stretch factor gives spare width to the path, since long paths need it more than the two
    // buttons.
    row->addWidget(path, 1);
    row->addWidget(chooseButton);
    row->addWidget(showButton);
    layout->addLayout(row);
    connect(chooseButton, &QPushButton::clicked, this, std::move(choose));
    connect(showButton, &QPushButton::clicked, this, std::move(show));
    return path;
}
