/*
 * Edits the shadow and the rotation of the selected drawings. Shadow changes run through
 * changeDrawings, with ensureShadow called first so that a drawing without a shadow has sensible
 * values to start from, while rotation is handed to the page's note view. Angles and degrees
 * travel as measures in which one point stands for one degree, which lets them share the measure
 * fields and sliders with real lengths. Changes that can alter a drawing's frame end with a note
 * size announcement. A rotation notice from the page leads back to the controls, whose sliders are
 * blocked while they are filled.
 */
#include "FormatPanelControllers/NBFormatNoteDrawShadowVC.h"

#include "FormatPanelControllers/NBModelPanelControls.h"

#include "Model/NBDrawingNote.h"
#include "NotificationCenter.h"
#include "Views/NBColorWell.h"
#include "Views/NBDrawingNoteView.h"
#include "Views/NBPageView.h"

#include "bwMeasureControl.h"
#include "bwUISupport.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include <cmath>
#include <iterator>
#include <utility>

namespace {

// Angle and rotation to 0.1 degree, blur to 0.1 point.
constexpr int32_t kTenthStep = 1270;
// The step of the user's distance unit.
constexpr int32_t kUnitStep = -1;
// The sliders' ranges, in points.
constexpr int kLongestOffset = 50;
constexpr int kWidestBlur = 20;
// A new shadow, and the room its frame gets.
constexpr double kNewShadowOffset = 5.0;
constexpr double kNewShadowBlur = 3.0;
constexpr double kNewShadowRoom = 10.0;

// Fills a field and its slider from one value. The slider takes whole numbers and the field keeps
// the fraction: 2.5 puts the slider at 3 and 31750 EMU in the field. No value gives slider 0 and a
// field without a measure. The blocker stops the slider from sending its rounded number back to
// the drawings.
void ShowPair(QLineEdit *field, QSlider *slider, std::optional<double> points, double scale = 1.0)
{
    const QSignalBlocker quiet(slider);
    slider->setValue(points ? int(std::lround(*points)) : 0);
    setMeasureValue(field, points ? TruncateToMeasure(*points * scale * kEmuPerPoint) : kNoMeasure);
}

QSlider *MakeSlider(QWidget *parent, int minimum, int maximum)
{
    auto *slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(minimum, maximum);
    return slider;
}

} // namespace

QWidget *NBFormatNoteDrawShadowVC::loadView()
{
    auto *view = new QWidget;
    auto *grid = new QGridLayout(view);
    // Degrees are entered as points, so 90 degrees are held as 90 * 12700 = 1143000. The field and
    // slider both allow a full turn either way.
    m_rotationField = MakeMeasureField(view, kUnitPoints, true, -kFullTurnMeasure, kFullTurnMeasure);
    m_rotationSlider = MakeSlider(view, -360, 360);
    m_shadowButton = new QCheckBox(QStringLiteral("Shadow"), view);
    m_shadowButton->setTristate(true);
    m_shadowColorSwatch = new NBColorWell(kDrawingBlack, view);
    m_angleField = MakeMeasureField(view, kUnitPoints, true, -kFullTurnMeasure, kFullTurnMeasure);
    // The slider ends at 359 because 360 is the same direction as 0. The field takes -360 to 360,
    // and setAngle folds that into the same range.
    m_angleSlider = MakeSlider(view, 0, 359);
    m_offsetSlider = MakeSlider(view, 0, kLongestOffset);
    m_offsetField = MakeMeasureField(view, kUnitPoints, false, 0, kLongestOffset * kEmuPerPoint);
    m_blurSlider = MakeSlider(view, 0, kWidestBlur);
    m_blurField = MakeMeasureField(view, kUnitPoints, true, 0, kWidestBlur * kEmuPerPoint);
    m_resetButton = new QPushButton(QStringLiteral("Reset"), view);
    AddPanelRow(*grid, QStringLiteral("Rotation:"), m_rotationField);
    AddPanelRow(*grid, QString(), m_rotationSlider);
    AddPanelRow(*grid, QString(), m_resetButton);
    AddPanelRow(*grid, QString(), m_shadowButton);
    AddPanelRow(*grid, QStringLiteral("Colour:"), m_shadowColorSwatch);
    AddPanelRow(*grid, QStringLiteral("Angle:"), m_angleField);
    AddPanelRow(*grid, QString(), m_angleSlider);
    AddPanelRow(*grid, QStringLiteral("Offset:"), m_offsetField);
    AddPanelRow(*grid, QString(), m_offsetSlider);
    AddPanelRow(*grid, QStringLiteral("Blur:"), m_blurField);
    AddPanelRow(*grid, QString(), m_blurSlider);
    FinishPanelView(*view, QStringLiteral("Drawing Shadow"));
    return view;
}

void NBFormatNoteDrawShadowVC::awakeFromNib()
{
    // setShadowColor returns while this is set, so filling the swatch during setup can't give the
    // drawings a shadow.
    setBlockColorChange(true);
    NBFormatDrawingVC::awakeFromNib();
    connect(m_shadowButton, &QCheckBox::clicked, this, &NBFormatNoteDrawShadowVC::setShadow);
    connect(m_shadowColorSwatch, &NBColorWell::kolorChanged, this,
            [this] { setShadowColor(m_shadowColorSwatch->storedKolor()); });
    const std::pair<QLineEdit *, QSlider *> pairs[] = {{m_rotationField, m_rotationSlider},
                                                       {m_angleField, m_angleSlider},
                                                       {m_offsetField, m_offsetSlider},
                                                       {m_blurField, m_blurSlider}};
    using Action = void (NBFormatNoteDrawShadowVC::*)(QWidget *);
    // Matched to the pairs above by position, so a new pair needs its action at the same index or
    // a control would drive the wrong value.
    const Action actions[] = {&NBFormatNoteDrawShadowVC::setRotation, &NBFormatNoteDrawShadowVC::setAngle,
                              &NBFormatNoteDrawShadowVC::setOffset, &NBFormatNoteDrawShadowVC::setBlur};
    for (size_t index = 0; index < std::size(pairs); ++index) {
        QLineEdit *field = pairs[index].first;
        QSlider *slider = pairs[index].second;
        const Action action = actions[index];
        // The pointers are captured by value because the loop's variables are gone by the time the
        // signal arrives.
        actOnEdit(field, [this, field, action] { (this->*action)(field); });
        connect(slider, &QSlider::valueChanged, this, [this, slider, action] { (this->*action)(slider); });
    }
    connect(m_resetButton, &QPushButton::clicked, this, &NBFormatNoteDrawShadowVC::reset);
    // Listens for this page's rotation notices only, and not at all when there is no page, so the
    // controls follow a drawing being turned.
    if (page())
        platform::Center().addObserver(this, QStringLiteral("hfquilo.rotation"), page().get(),
                                       [this](const platform::Notification &) { rotationChanged(); });
    setBlockColorChange(false);
}

void NBFormatNoteDrawShadowVC::showValues()
{
    const std::optional<int32_t> rotation = common<int32_t>([](const NBDrawingNote &note) { return note.rotation(); });
    {
        // Unblocked, showing a rotation of 12.5 degrees would set the slider to 13 and turn the
        // drawings to that.
        const QSignalBlocker quiet(m_rotationSlider);
        m_rotationSlider->setValue(rotation ? int(std::lround(double(*rotation) / kEmuPerPoint)) : 0);
    }
    // The rotation is stored as a measure already and goes to the field unconverted, unlike the
    // shadow's values, which ShowPair scales from points or degrees.
    setMeasureValue(m_rotationField, rotation ? *rotation : kNoMeasure);
    const std::optional<bool> shadow =
        common<bool>([](const NBDrawingNote &note) { return IsVisible(note.shadowKolor()); });
    showState(m_shadowButton, shadow);
    showKolor(m_shadowColorSwatch, common<Kolor>([](const NBDrawingNote &note) { return note.shadowKolor(); }));
    const std::optional<uint64_t> angle =
        common<uint64_t>([](const NBDrawingNote &note) { return note.shadowAngle(); });
    ShowPair(m_angleField, m_angleSlider, angle ? std::optional<double>(double(*angle)) : std::nullopt);
    ShowPair(m_offsetField, m_offsetSlider,
             common<double>([](const NBDrawingNote &note) { return note.shadowOffset(); }));
    ShowPair(m_blurField, m_blurSlider, common<double>([](const NBDrawingNote &note) { return note.shadowBlur(); }));
    // Only the shadow's controls depend on this; rotation stays available for drawings without a
    // shadow. A missing common state counts as not off.
    const bool notOff = !shadow || *shadow;
    for (QWidget *control : std::initializer_list<QWidget *>{m_shadowColorSwatch, m_angleField, m_angleSlider,
                                                             m_offsetField, m_offsetSlider, m_blurField, m_blurSlider})
        control->setEnabled(notOff);
}

void NBFormatNoteDrawShadowVC::unitsChanged(const platform::Notification &)
{
    // The offset is the one value here that is stepped in the user's distance unit; angles and
    // blur have fixed steps.
    RedrawMeasureField(m_offsetField);
}

void NBFormatNoteDrawShadowVC::ensureShadow(NBDrawingNote &note) const
{
    // A drawing that has a shadow keeps its values and frame, so setters can call this every time
    // without growing the frame again.
    if (IsVisible(note.shadowKolor()))
        return;
    note.setShadowAngle(0);
    note.setShadowOffset(kNewShadowOffset);
    note.setShadowBlur(kNewShadowBlur);
    note.setShadowKolor(kDrawingBlack);
    NBPageView *view = pageView();
    // The top left corner stays put and the room is added at the right and bottom: a frame of 100
    // by 80 becomes 110 by 90. Without a view for the note only the shadow's values are set.
    if (NBNoteView *noteView = view ? view->noteView(&note) : nullptr)
        noteView->setNoteFrame(note.frame().adjusted(0, 0, kNewShadowRoom, kNewShadowRoom));
}

void NBFormatNoteDrawShadowVC::setShadow()
{
    const bool on = wantedState(m_shadowButton);
    changeDrawings([this, on](NBDrawingNote &note) {
        // Drawings already in the wanted state keep their shadow as it is when the rest of a mixed
        // selection is switched on.
        if (IsVisible(note.shadowKolor()) == on)
            return;
        if (on) {
            ensureShadow(note);
            return;
        }
        note.setShadowAngle(0);
        note.setShadowOffset(0.0);
        note.setShadowBlur(0.0);
        note.setShadowKolor(kNoKolor);
    });
    announceNoteSize();
}

void NBFormatNoteDrawShadowVC::setShadowColor(Kolor kolor)
{
    if (colorBlocked())
        return;
    changeDrawings([this, kolor](NBDrawingNote &note) {
        // The order matters: with the new colour set first, ensureShadow would see a shadow and
        // skip the starting offset, the blur and the growth of the frame.
        ensureShadow(note);
        note.setShadowKolor(kolor);
    });
}

void NBFormatNoteDrawShadowVC::setAngle(QWidget *sender)
{
    const measure value = MeasureFromControl(sender, kTenthStep);
    YankFocusForSliderPair(sender, m_angleField);
    if (value == kNoMeasure)
        return;
    // The division drops fractions of a degree, and adding 360 before the remainder keeps the
    // result from 0 to 359: -90 becomes 270 and 360 becomes 0. The field's lower limit of -360
    // just keeps the sum from going negative before the unsigned cast.
    const auto degrees = uint64_t((value / kEmuPerPoint + 360) % 360);
    changeDrawings([this, degrees](NBDrawingNote &note) {
        ensureShadow(note);
        note.setShadowAngle(degrees);
    });
}

void NBFormatNoteDrawShadowVC::setOffset(QWidget *sender)
{
    const measure value = MeasureFromControl(sender, kUnitStep);
    YankFocusForSliderPair(sender, m_offsetField);
    if (value == kNoMeasure || value < 0)
        return;
    const double offset = double(value) / kEmuPerPoint;
    NBPageView *view = pageView();
    changeDrawings([this, offset, view](NBDrawingNote &note) {
        ensureShadow(note);
        // Has to be worked out before the new offset is stored. Going from 5 to 8 points adds 6 to
        // the width and height, and going back takes 6 away. For a drawing that just got its
        // shadow the old offset is the starting 5.
        const double growth = 2 * (offset - note.shadowOffset());
        note.setShadowOffset(offset);
        if (view)
            view->setFrameForNote(note.frame().adjusted(0, 0, growth, growth), &note);
    });
    announceNoteSize();
}

void NBFormatNoteDrawShadowVC::setBlur(QWidget *sender)
{
    const measure value = MeasureFromControl(sender, kTenthStep);
    // No usable value, or a negative one, leaves the blur unchanged; 0 is accepted and gives a
    // sharp shadow.
    if (value == kNoMeasure || value < 0)
        return;
    const double blur = double(value) / kEmuPerPoint;
    changeDrawings([this, blur](NBDrawingNote &note) {
        ensureShadow(note);
        note.setShadowBlur(blur);
    });
}

// The view turns every selected drawing as one step of its own.
void NBFormatNoteDrawShadowVC::setRotation(QWidget *sender)
{
    const measure value = MeasureFromControl(sender, kTenthStep);
    YankFocusForSliderPair(sender, m_rotationField);
    NBPageView *view = pageView();
    if (value == kNoMeasure || zidir().empty() || !view)
        return;
    // Only the first drawing's view is asked, since that one call turns the whole selection; a
    // loop over the drawings would repeat the turn for each of them.
    if (NBNoteView *first = view->noteView(zidir().front().get()))
        first->setRotation(NormalizedRotation(value));
}

void NBFormatNoteDrawShadowVC::reset()
{
    NBPageView *view = pageView();
    changeDrawings([view](NBDrawingNote &note) {
        // The cast gives null for a note without a view or with another kind of view, and such a
        // note is passed over.
        if (auto *noteView = view ? qobject_cast<NBDrawingNoteView *>(view->noteView(&note)) : nullptr)
            noteView->revert(false);
    });
    announceNoteSize();
}

void NBFormatNoteDrawShadowVC::rotationChanged()
{
    // No selection notice lies behind this refresh, hence the null. As showValues blocks the
    // rotation slider, the refresh doesn't call setRotation and start another turn.
    selectionChanged(nullptr);
    announceNoteSize();
}

// Callers use this after their changes are complete, so it goes out once for the whole selection
// rather than once per drawing.
void NBFormatNoteDrawShadowVC::announceNoteSize()
{
    announceModelChange(QStringLiteral("hfquilo.noteSize"));
}
