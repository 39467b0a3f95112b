/*
 * Edits the border of the selected zidir through one working copy, m_border. Selecting zidir loads
 * it from the first bordered one and fills the controls; a control's handler changes it and hands
 * the whole spec to the page view, so every part of it is applied and not just the part edited.
 * Showing values must not set off those handlers, which is why sliders and wells are filled with
 * their signals blocked. Named styles come from the shared preferences, with the pop-up's item 0
 * standing for no style and style n at item n + 1.
 */
#include "FormatPanelControllers/NBFormatNoteBorderVC.h"

#include "Controllers/NBPrefController.h"
#include "FormatPanelControllers/NBModelPanelControls.h"
#include "FormatPanelControllers/NBStyleNames.h"
#include "Model/NBNote.h"
#include "Model/NBNotebookNotices.h"
#include "NotificationCenter.h"
#include "Views/NBColorWell.h"
#include "Views/NBPageView.h"
#include "bwMeasureControl.h"
#include "bwSnippets.h"
#include "bwUISupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>
#include <initializer_list>

namespace {

// Widths, thicknesses and offsets are read to half a point.
constexpr int32_t kBorderMeasureStep = 6350;
// The sliders' ranges, in points.
constexpr int kWidestBorderLine = 12;
constexpr int kThickestBorderBand = 24;
constexpr int kFarthestBorderOffset = 36;

// The top byte 0x64 is 100, the same opacity that ComplementOf writes.
constexpr Kolor kBorderBlack{0x64000000u};
constexpr Kolor kBorderWhite{0x64FFFFFFu};

// The named-style item chosen last in any border panel, for the whole run.
int g_lastSeenBorderStyle = 0;

// The tab of the controls of a border kind.
int TabOfKind(int32_t kind)
{
    // Relies on the kinds' values rising in this order. The highest threshold is tested first, so
    // each test catches its own kind and those up to the next threshold; kinds below
    // kBorderSpecSingle get the empty page 0.
    if (kind >= kBorderSpecGradient)
        return 3;
    if (kind >= kBorderSpecSerrated)
        return 2;
    if (kind >= kBorderSpecSingle)
        return 1;
    return 0;
}

QSlider *NewPointSlider(QWidget *parent, int maximum)
{
    auto *slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(0, maximum);
    return slider;
}

QLineEdit *NewPointField(QWidget *parent, int maximum)
{
    // The limit is given in EMU, 12700 to the point: 36 points become 457200.
    return MakeMeasureField(parent, kUnitCurrent, false, 0, measure(maximum) * kEmuPerPoint);
}

// Shows a length in points in a slider and its field, without actions.
void ShowPoints(QLineEdit *field, QSlider *slider, float points)
{
    // QSlider emits valueChanged for values set by code too. Unblocked, merely showing a border
    // would run the width, thickness or offset handler and apply the first note's border to the
    // whole selection.
    const QSignalBlocker quiet(slider);
    // The slider holds whole points within its range while the field is given the fraction: 2.5
    // points put the slider at 3 and the field at 31750 EMU. An offset of 40 leaves the slider at
    // its end, 36.
    slider->setValue(int(std::lround(points)));
    setMeasureValue(field, measure(std::trunc(double(points) * kEmuPerPoint)));
}

// The Kolor of a colour chosen in a well: a transparent one is no colour.
Kolor ChosenKolor(const NBColorWell *well)
{
    return well->storedKolor();
}

// The opaque colour opposite to the line colour, for the inner end of a gradient.
Kolor ComplementOf(Kolor kolor)
{
    // The operator ~ works on a promoted int, and the cast keeps the low byte: 0x20 becomes 0xDF.
    // Black therefore gives white.
    return Kolor{uint8_t(~kolor.red), uint8_t(~kolor.green), uint8_t(~kolor.blue), 100};
}

} // namespace

QWidget *NBFormatNoteBorderVC::loadView()
{
    auto *view = new QWidget;
    auto *grid = new QGridLayout(view);
    m_showButton = new QCheckBox(tr("Border"), view);
    m_showButton->setTristate(true);
    m_lineTypeButton = new QComboBox(view);
    // The order of the items is fixed by the kinds: setLineType adds 1 to the item, and
    // selectionChanged subtracts 1 from the kind. A new entry has to fit both.
    m_lineTypeButton->addItems({tr("No Line"), tr("Single"), tr("Double"), tr("Dotted"), tr("Dashed"),
                                tr("Serrated"), tr("Scalloped"), tr("Gradient")});
    m_typeTabs = new QStackedWidget(view);
    m_typeTabs->addWidget(new QWidget(m_typeTabs));
    m_typeTabs->addWidget(makeLineTab());
    m_typeTabs->addWidget(makeScallopTab());
    m_typeTabs->addWidget(makeGradientTab());
    m_offsetField = NewPointField(view, kFarthestBorderOffset);
    m_offsetSlider = NewPointSlider(view, kFarthestBorderOffset);
    m_backgroundSwatch = new NBColorWell(kNoKolor, view);
    AddPanelRow(*grid, QString(), m_showButton);
    AddPanelRow(*grid, tr("Kind:"), m_lineTypeButton);
    AddPanelRow(*grid, QString(), m_typeTabs);
    AddPanelRow(*grid, tr("Offset:"), m_offsetField);
    AddPanelRow(*grid, QString(), m_offsetSlider);
    AddPanelRow(*grid, tr("Background:"), m_backgroundSwatch);
    m_styleList = new QComboBox(view);
    m_styleList->addItem(tr("No Style"));
    m_styleNameField = new QLineEdit(view);
    AddPanelRow(*grid, tr("Style:"), m_styleList);
    AddPanelRow(*grid, QString(), makeStyleButtons(view));
    AddPanelRow(*grid, tr("Name:"), m_styleNameField);
    FinishPanelView(*view, tr("Note Border"));
    return view;
}

QWidget *NBFormatNoteBorderVC::makeLineTab()
{
    auto *tab = new QWidget(m_typeTabs);
    auto *grid = new QGridLayout(tab);
    grid->setContentsMargins(0, 0, 0, 0);
    m_simpleWidthField = NewPointField(tab, kWidestBorderLine);
    m_simpleWidthSlider = NewPointSlider(tab, kWidestBorderLine);
    m_simpleLineSwatch = new NBColorWell(kBorderBlack, tab);
    AddPanelRow(*grid, tr("Width:"), m_simpleWidthField);
    AddPanelRow(*grid, QString(), m_simpleWidthSlider);
    AddPanelRow(*grid, tr("Colour:"), m_simpleLineSwatch);
    return tab;
}

QWidget *NBFormatNoteBorderVC::makeScallopTab()
{
    auto *tab = new QWidget(m_typeTabs);
    auto *grid = new QGridLayout(tab);
    grid->setContentsMargins(0, 0, 0, 0);
    m_scallopWidthField = NewPointField(tab, kWidestBorderLine);
    m_scallopWidthSlider = NewPointSlider(tab, kWidestBorderLine);
    m_scallopThickField = NewPointField(tab, kThickestBorderBand);
    m_scallopThickSlider = NewPointSlider(tab, kThickestBorderBand);
    m_scallopLineSwatch = new NBColorWell(kBorderBlack, tab);
    AddPanelRow(*grid, tr("Width:"), m_scallopWidthField);
    AddPanelRow(*grid, QString(), m_scallopWidthSlider);
    AddPanelRow(*grid, tr("Depth:"), m_scallopThickField);
    AddPanelRow(*grid, QString(), m_scallopThickSlider);
    AddPanelRow(*grid, tr("Colour:"), m_scallopLineSwatch);
    return tab;
}

QWidget *NBFormatNoteBorderVC::makeGradientTab()
{
    auto *tab = new QWidget(m_typeTabs);
    auto *grid = new QGridLayout(tab);
    grid->setContentsMargins(0, 0, 0, 0);
    m_gradientThickField = NewPointField(tab, kThickestBorderBand);
    m_gradientThickSlider = NewPointSlider(tab, kThickestBorderBand);
    m_gradientOuterSwatch = new NBColorWell(kBorderBlack, tab);
    m_gradientInnerSwatch = new NBColorWell(kBorderWhite, tab);
    auto *swapButton = new QPushButton(tr("Swap Colours"), tab);
    connect(swapButton, &QPushButton::clicked, this, &NBFormatNoteBorderVC::swapColors);
    AddPanelRow(*grid, tr("Band:"), m_gradientThickField);
    AddPanelRow(*grid, QString(), m_gradientThickSlider);
    AddPanelRow(*grid, tr("Outside:"), m_gradientOuterSwatch);
    AddPanelRow(*grid, tr("Inside:"), m_gradientInnerSwatch);
    grid->addWidget(swapButton, grid->rowCount(), 0, 1, 2);
    return tab;
}

QWidget *NBFormatNoteBorderVC::makeStyleButtons(QWidget *view)
{
    auto *row = new QWidget(view);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *applyButton = new QPushButton(tr("Apply"), row);
    m_changeStyleButton = new QPushButton(tr("Change"), row);
    auto *newButton = new QPushButton(tr("Add"), row);
    layout->addWidget(applyButton);
    layout->addWidget(m_changeStyleButton);
    layout->addWidget(newButton);
    connect(applyButton, &QPushButton::clicked, this, &NBFormatNoteBorderVC::applyStyle);
    connect(m_changeStyleButton, &QPushButton::clicked, this, &NBFormatNoteBorderVC::changeStyle);
    connect(newButton, &QPushButton::clicked, this, &NBFormatNoteBorderVC::newStyle);
    return row;
}

void NBFormatNoteBorderVC::awakeFromNib()
{
    NBFormatModelVC::awakeFromNib();
    // The signals clicked and activated come only from the user's action, so selectionChanged can
    // set the box and the pop-up without blocking them.
    connect(m_showButton, &QCheckBox::clicked, this, &NBFormatNoteBorderVC::showBorder);
    connect(m_lineTypeButton, &QComboBox::activated, this, &NBFormatNoteBorderVC::setLineType);
    // The two width sliders share one handler, as do their fields. The widget is passed along so
    // the handler reads the one that moved.
    for (QSlider *slider : {m_simpleWidthSlider, m_scallopWidthSlider})
        connect(slider, &QSlider::valueChanged, this, [this, slider] { setLineWidth(slider); });
    for (QSlider *slider : {m_scallopThickSlider, m_gradientThickSlider})
        connect(slider, &QSlider::valueChanged, this, [this, slider] { setThickness(slider); });
    connect(m_offsetSlider, &QSlider::valueChanged, this, [this] { setOffset(m_offsetSlider); });
    for (QLineEdit *field : {m_simpleWidthField, m_scallopWidthField})
        actOnEdit(field, [this, field] { setLineWidth(field); });
    for (QLineEdit *field : {m_scallopThickField, m_gradientThickField})
        actOnEdit(field, [this, field] { setThickness(field); });
    actOnEdit(m_offsetField, [this] { setOffset(m_offsetField); });
    actOnEdit(m_styleNameField, [this] { renameStyle(); });
    connect(m_backgroundSwatch, &NBColorWell::kolorChanged, this, &NBFormatNoteBorderVC::setBackColor);
    for (NBColorWell *well : {m_simpleLineSwatch, m_scallopLineSwatch, m_gradientOuterSwatch})
        connect(well, &NBColorWell::kolorChanged, this, [this, well] { setLineColor(well); });
    connect(m_gradientInnerSwatch, &NBColorWell::kolorChanged, this, &NBFormatNoteBorderVC::setInnerColor);
    connect(m_styleList, &QComboBox::activated, this, &NBFormatNoteBorderVC::styleSelected);
    // The remembered item is read when the notice arrives, not when the observer is added, so the
    // list is rebuilt around the latest choice made in any of these panels.
    platform::Center().addObserver(this, QStringLiteral("lmb.styleSheet"), nullptr,
                                   [this](const platform::Notification &) { updateStylePopup(g_lastSeenBorderStyle); });
    updateStylePopup(g_lastSeenBorderStyle);
}

// ---- Showing the border of the selection ----

void NBFormatNoteBorderVC::selectionChanged(const platform::Notification *notice)
{
    const std::vector<std::shared_ptr<NBNote>> selected = selectedZidir(notice);
    // An empty selection leaves both the controls and m_border as they were.
    if (selected.empty())
        return;
    m_border = BorderSpec{};
    bool bordered = false;
    bool unbordered = false;
    for (const std::shared_ptr<NBNote> &note : selected) {
        if (note->borderSpec().borderType == kBorderSpecNoneGiven) {
            unbordered = true;
        } else if (!bordered) {
            bordered = true;
            // Only the first bordered note supplies the values shown. With several different
            // borders selected, the next edit gives all of them this one plus the change.
            m_border = note->borderSpec();
        }
        // Once both sorts have been seen the box is settled as partial, and m_border already holds
        // the first border, so the remaining zidir cannot alter the result.
        if (bordered && unbordered)
            break;
    }
    m_showButton->setCheckState(bordered && unbordered ? Qt::PartiallyChecked
                                : bordered             ? Qt::Checked
                                                       : Qt::Unchecked);
    // With no border in the selection, -1 leaves the pop-up blank, unlike kind 1, which shows item
    // 0, "No Line".
    m_lineTypeButton->setCurrentIndex(bordered ? m_border.borderType - 1 : -1);
    m_typeTabs->setCurrentIndex(bordered ? TabOfKind(m_border.borderType) : 0);
    showOffset();
    showWidth();
    showThickness();
    showKolors();
}

// The sliders count points and m_border keeps points in whatever unit is current, so only the
// fields need redrawing.
void NBFormatNoteBorderVC::unitsChanged(const platform::Notification &)
{
    for (QLineEdit *field :
         {m_offsetField, m_simpleWidthField, m_scallopWidthField, m_scallopThickField, m_gradientThickField})
        RedrawMeasureField(field);
}

void NBFormatNoteBorderVC::showWidth()
{
    ShowPoints(m_simpleWidthField, m_simpleWidthSlider, m_border.lineWidth);
    ShowPoints(m_scallopWidthField, m_scallopWidthSlider, m_border.lineWidth);
}

void NBFormatNoteBorderVC::showThickness()
{
    ShowPoints(m_scallopThickField, m_scallopThickSlider, m_border.thickness);
    ShowPoints(m_gradientThickField, m_gradientThickSlider, m_border.thickness);
}

void NBFormatNoteBorderVC::showOffset()
{
    ShowPoints(m_offsetField, m_offsetSlider, m_border.offset);
}

void NBFormatNoteBorderVC::showKolors()
{
    const auto show = [](NBColorWell *well, Kolor kolor) {
        // Keeps a well being filled from reporting kolorChanged, which would apply the border
        // again.
        const QSignalBlocker quiet(well);
        well->setKolor(KolorIsValid(kolor) ? kolor : kNoKolor);
    };
    show(m_backgroundSwatch, m_border.backKolor);
    show(m_gradientInnerSwatch, m_border.innerKolor);
    for (NBColorWell *well : {m_simpleLineSwatch, m_scallopLineSwatch, m_gradientOuterSwatch})
        show(well, m_border.lineKolor);
}

// ---- Changing the border ----

void NBFormatNoteBorderVC::applyBorder()
{
    if (NBPageView *view = pageView())
        view->changeBorders(m_border);
}

void NBFormatNoteBorderVC::announce()
{
    // The last argument is the opposite of the one announceModelChange passes to post at once.
    // setDefaultBorder calls this before its callers have applied m_border to the zidir.
    NotifyNotebookChange(notebook(), nullptr, QStringLiteral("lmb.selectionChange"), true);
}

void NBFormatNoteBorderVC::showBorder()
{
    // A tristate box steps from unchecked to partial to checked, so a click on an empty box lands
    // on partial. That counts as switching on and is made a full tick; partial is kept for showing
    // a mixed selection.
    if (m_showButton->checkState() != Qt::Unchecked) {
        m_showButton->setCheckState(Qt::Checked);
        // In a mixed selection m_border already holds the first note's border, which then goes to
        // the unbordered zidir as well. Defaults are needed only when none had one.
        if (m_border.borderType == kBorderSpecNoneGiven) {
            setDefaultBorder(kBorderSpecSingle);
            m_typeTabs->setCurrentIndex(1);
        }
    } else {
        m_border = BorderSpec{};
    }
    applyBorder();
    // Reads the outcome back from the zidir, so the controls and m_border match what they now
    // hold.
    selectionChanged(nullptr);
}

void NBFormatNoteBorderVC::setLineType(int item)
{
    if (item < 0)
        return;
    const int32_t kind = item + 1;
    m_border.borderType = kind;
    m_typeTabs->setCurrentIndex(TabOfKind(kind));
    // Missing parts are filled in before applyBorder, so the zidir receive a complete border.
    // Colours and widths already set carry over from the previous kind.
    setDefaultBorder(kind);
    applyBorder();
    selectionChanged(nullptr);
}

// Fills in what a border of the kind needs to be visible and announces at most once.
// kBorderSpecNoneGiven as the argument means keep the present kind; if there is none either, the
// border becomes kBorderSpecNone, which draws no line but can carry an offset or a background.
void NBFormatNoteBorderVC::setDefaultBorder(int32_t kind)
{
    bool changed = false;
    if (kind != kBorderSpecNoneGiven) {
        m_border.borderType = kind;
        changed = true;
    } else {
        kind = m_border.borderType;
        if (kind == kBorderSpecNoneGiven) {
            m_border.borderType = kBorderSpecNone;
            announce();
            return;
        }
    }
    if (kind != kBorderSpecNone) {
        // Only missing values are replaced. Choosing a gradient for an empty spec with zero width
        // and thickness gives a black line colour, a white inner colour, width 1 and thickness 6.
        if (!KolorIsValid(m_border.lineKolor)) {
            m_border.lineKolor = kBorderBlack;
            changed = true;
        }
        if (kind == kBorderSpecGradient && !KolorIsValid(m_border.innerKolor)) {
            m_border.innerKolor = ComplementOf(m_border.lineKolor);
            changed = true;
        }
        if (m_border.lineWidth == 0) {
            m_border.lineWidth = 1.0f;
            changed = true;
        }
        if (kind >= kBorderSpecSerrated && m_border.thickness == 0) {
            m_border.thickness = 6.0f;
            announce();
            // Returns here because the notice has just been sent; falling through would send a
            // second one.
            return;
        }
    }
    if (changed)
        announce();
}

// A reading of 19050 EMU becomes 1.5 points. No kind has to be supplied, since the width controls
// sit on pages shown only for kinds from kBorderSpecSingle up.
void NBFormatNoteBorderVC::setLineWidth(QWidget *sender)
{
    const measure value = MeasureFromControl(sender, kBorderMeasureStep);
    YankFocusForSliderPair(sender, sender == m_scallopWidthSlider ? m_scallopWidthField : m_simpleWidthField);
    // An unreadable or negative entry leaves the border unchanged.
    if (value == kNoMeasure || value < 0)
        return;
    m_border.lineWidth = float(double(value) / kEmuPerPoint);
    applyBorder();
    // Refreshes the pairs on both tabs, so switching between a plain and a scalloped line keeps
    // the same width on show.
    showWidth();
}

void NBFormatNoteBorderVC::setThickness(QWidget *sender)
{
    const measure value = MeasureFromControl(sender, kBorderMeasureStep);
    YankFocusForSliderPair(sender, sender == m_gradientThickSlider ? m_gradientThickField : m_scallopThickField);
    if (value == kNoMeasure || value < 0)
        return;
    m_border.thickness = float(double(value) / kEmuPerPoint);
    applyBorder();
    showThickness();
}

void NBFormatNoteBorderVC::setOffset(QWidget *sender)
{
    const measure value = MeasureFromControl(sender, kBorderMeasureStep);
    YankFocusForSliderPair(sender, m_offsetField);
    if (value == kNoMeasure || value < 0)
        return;
    m_border.offset = float(double(value) / kEmuPerPoint);
    // The offset control is outside the tabs and can be used on zidir without a border, so a kind
    // has to be put in place before the spec is applied.
    setDefaultBorder(kBorderSpecNoneGiven);
    applyBorder();
    showOffset();
}

void NBFormatNoteBorderVC::setBackColor()
{
    m_border.backKolor = ChosenKolor(m_backgroundSwatch);
    // As with the offset, a background may be given to an unbordered note, which then gets a
    // border of kind kBorderSpecNone to hold it.
    setDefaultBorder(kBorderSpecNoneGiven);
    applyBorder();
}

void NBFormatNoteBorderVC::setLineColor(NBColorWell *well)
{
    m_border.lineKolor = ChosenKolor(well);
    applyBorder();
    // The three wells stand for the one line colour on different tabs. The others are set with
    // their signals blocked so that they do not call this handler in turn.
    for (NBColorWell *other : {m_simpleLineSwatch, m_scallopLineSwatch, m_gradientOuterSwatch}) {
        if (other == well)
            continue;
        const QSignalBlocker quiet(other);
        other->setKolor(well->kolor());
    }
}

void NBFormatNoteBorderVC::setInnerColor()
{
    m_border.innerKolor = ChosenKolor(m_gradientInnerSwatch);
    applyBorder();
}

void NBFormatNoteBorderVC::swapColors()
{
    std::swap(m_border.lineKolor, m_border.innerKolor);
    applyBorder();
    // Refreshes every well at once, including the line colour wells on the hidden tabs.
    selectionChanged(nullptr);
}

// ---- Named styles ----

void NBFormatNoteBorderVC::updateStylePopup(int item)
{
    const std::vector<NBNoteBorderStyle> &styles = NBPrefController::sharedInstance().noteBorderStyles();
    {
        const QSignalBlocker quiet(m_styleList);
        // Item 0, "No Style", is kept; the rest are removed from the end and added again from the
        // preferences.
        while (m_styleList->count() > 1)
            m_styleList->removeItem(m_styleList->count() - 1);
        for (const NBNoteBorderStyle &style : styles)
            m_styleList->addItem(style.name);
        // With three styles, items 0 to 3 are valid; a remembered item 4, left from a longer list,
        // falls back to "No Style".
        m_styleList->setCurrentIndex(item > int(styles.size()) || item < 0 ? 0 : item);
    }
    // Setting the index from code does not emit activated, so the name field and the Change button
    // are brought up to date by hand.
    styleSelected();
}

void NBFormatNoteBorderVC::styleSelected()
{
    const int item = m_styleList->currentIndex();
    // The variable is shared by all panels of this kind, so the choice also decides what a panel
    // opened later starts with.
    if (item >= 0)
        g_lastSeenBorderStyle = item;
    const bool named = item >= 1;
    m_styleNameField->setText(named ? m_styleList->itemText(item) : QString());
    m_styleNameField->setEnabled(named);
    m_changeStyleButton->setEnabled(named);
}

void NBFormatNoteBorderVC::applyStyle()
{
    const int item = m_styleList->currentIndex();
    // Item 0 applies this spec as it stands; its kind, kBorderSpecNoneGiven, is the one
    // selectionChanged counts as unbordered.
    BorderSpec border{kBorderSpecNoneGiven, 1.0f, 4.0f, 0.0f, kNoKolor, kNoKolor, kNoKolor, 0, 0, 0, 0, 0};
    // Item 2 takes the style at index 1. The pop-up has to match the preferences' list, because
    // at() throws for an index past its end.
    if (item >= 1)
        border = BorderOfStyle(NBPrefController::sharedInstance().noteBorderStyles().at(size_t(item - 1)));
    if (NBPageView *view = pageView())
        view->changeBorders(border);
    selectionChanged(nullptr);
}

// Stores the border now in the panel under the chosen style, leaving its name alone. Item 0 has no
// style behind it and is ignored.
void NBFormatNoteBorderVC::changeStyle()
{
    const int item = m_styleList->currentIndex();
    if (item >= 1)
        NBPrefController::sharedInstance().replaceNoteBorderStyle(size_t(item - 1), m_border);
}

void NBFormatNoteBorderVC::newStyle()
{
    NBPrefController &preferences = NBPrefController::sharedInstance();
    QStringList names;
    for (const NBNoteBorderStyle &style : preferences.noteBorderStyles())
        names.append(style.name);
    const std::optional<size_t> added = preferences.addNoteBorderStyle(UnusedStyleName(names), m_border);
    if (!added)
        return;
    // The returned index, not the end of the list, decides which item is selected. The name is
    // then focused and selected so that typing replaces the generated one.
    updateStylePopup(int(*added) + 1);
    m_styleNameField->setFocus(Qt::OtherFocusReason);
    m_styleNameField->selectAll();
}

// The pop-up is rebuilt even when the name is turned down, which puts the stored name back in the
// field. After a successful rename it selects the index handed back, which need not be the old
// one.
void NBFormatNoteBorderVC::renameStyle()
{
    const int item = m_styleList->currentIndex();
    if (item < 1)
        return;
    const std::optional<QString> name = cleanUp(m_styleNameField->text());
    std::optional<size_t> renamed;
    if (name)
        renamed = NBPrefController::sharedInstance().renameNoteBorderStyle(size_t(item - 1), *name);
    // An empty or refused name leaves the style as it was.
    updateStylePopup(renamed ? int(*renamed) + 1 : item);
}
