/*
 * Edits the outline, curve and arrow heads of the selected drawings. showValues fills the controls
 * from the values the drawings share, and each control's signal leads to a setter that changes the
 * drawings through changeDrawings. Whether a drawing has an outline is judged by its line colour
 * alone, so several setters call EnsureOutline before their own change. Colour and thickness are
 * also handed to the preferences.
 */
#include "FormatPanelControllers/NBFormatNoteDrawLineVC.h"

#include "FormatPanelControllers/NBModelPanelControls.h"

#include "Controllers/NBPrefController.h"
#include "Model/NBDrawingNote.h"
#include "Views/NBColorWell.h"
#include "Views/NBPageView.h"

#include "bwMeasureControl.h"
#include "bwUISupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace {

// Thickness to half a point; the slider's range in points.
constexpr int32_t kThicknessStep = 6350;
constexpr int kThickest = 24;

// Three points make two segments with one corner between them, which is the only form the curve
// box is shown for.
bool IsCornerLine(const NBDrawingNote &note)
{
    return note.drawingType() == kDrawingLine && note.pointCount() == 3;
}

bool IsStraightOrCornerLine(const NBDrawingNote &note)
{
    return note.drawingType() == kDrawingLine && (note.pointCount() == 2 || note.pointCount() == 3);
}

} // namespace

// A visible line colour ends the method at once, so an existing outline keeps its own style and
// width. Callers that set a colour or style do so afterwards, replacing the black or solid given
// here.
void EnsureOutline(NBDrawingNote &note)
{
    if (IsVisible(note.lineKolor()))
        return;
    note.setLineStyle(0);
    note.setLineWidth(1.0);
    note.setLineKolor(kDrawingBlack);
}

QWidget *NBFormatNoteDrawLineVC::loadView()
{
    auto *view = new QWidget;
    auto *grid = new QGridLayout(view);
    m_outlineButton = new QCheckBox(QStringLiteral("Outline"), view);
    m_outlineButton->setTristate(true);
    m_outlineColorSwatch = new NBColorWell(kDrawingBlack, view);
    m_outlineStyleButton = new QComboBox(view);
    // The position in this list is the style number stored in the drawing, 0 for solid, 1 for
    // dashed and 2 for dotted. Reordering the items would change what stored numbers show as.
    m_outlineStyleButton->addItems({QStringLiteral("Solid"), QStringLiteral("Dashed"), QStringLiteral("Dotted")});
    m_thicknessSlider = new QSlider(Qt::Horizontal, view);
    m_thicknessSlider->setRange(0, kThickest);
    // The field's limits are in EMU while the slider's are in points: 24 points are 24 * 12700 =
    // 304800.
    m_thicknessField = MakeMeasureField(view, kUnitPoints, false, 0, kThickest * kEmuPerPoint);
    m_curveButton = new QCheckBox(QStringLiteral("Curved"), view);
    m_arrowStartButton = new QCheckBox(QStringLiteral("Arrow at start"), view);
    m_arrowEndButton = new QCheckBox(QStringLiteral("Arrow at end"), view);
    AddPanelRow(*grid, QString(), m_outlineButton);
    AddPanelRow(*grid, QStringLiteral("Colour:"), m_outlineColorSwatch);
    AddPanelRow(*grid, QStringLiteral("Style:"), m_outlineStyleButton);
    AddPanelRow(*grid, QStringLiteral("Thickness:"), m_thicknessField);
    AddPanelRow(*grid, QString(), m_thicknessSlider);
    AddPanelRow(*grid, QString(), m_curveButton);
    AddPanelRow(*grid, QString(), m_arrowStartButton);
    AddPanelRow(*grid, QString(), m_arrowEndButton);
    FinishPanelView(*view, QStringLiteral("Drawing Line"));
    return view;
}

void NBFormatNoteDrawLineVC::awakeFromNib()
{
    // setOutlineColor does nothing while colours are blocked, so showing a colour during setup
    // doesn't change drawings.
    setBlockColorChange(true);
    NBFormatDrawingVC::awakeFromNib();
    connect(m_outlineButton, &QCheckBox::clicked, this, &NBFormatNoteDrawLineVC::setOutline);
    connect(m_outlineColorSwatch, &NBColorWell::kolorChanged, this,
            [this] { setOutlineColor(m_outlineColorSwatch->storedKolor()); });
    // The activated signal comes only from a choice by the user, so setCurrentIndex in showValues
    // needs no signal blocker, unlike the slider's valueChanged.
    connect(m_outlineStyleButton, &QComboBox::activated, this, &NBFormatNoteDrawLineVC::setOutlineStyle);
    connect(m_thicknessSlider, &QSlider::valueChanged, this, [this] { setThickness(m_thicknessSlider); });
    actOnEdit(m_thicknessField, [this] { setThickness(m_thicknessField); });
    connect(m_curveButton, &QCheckBox::clicked, this, &NBFormatNoteDrawLineVC::setCurve);
    connect(m_arrowStartButton, &QCheckBox::clicked, this, [this] { changeArrow(m_arrowStartButton); });
    connect(m_arrowEndButton, &QCheckBox::clicked, this, [this] { changeArrow(m_arrowEndButton); });
    setBlockColorChange(false);
}

void NBFormatNoteDrawLineVC::showValues()
{
    const std::optional<bool> outline =
        common<bool>([](const NBDrawingNote &note) { return IsVisible(note.lineKolor()); });
    showState(m_outlineButton, outline);
    showKolor(m_outlineColorSwatch, common<Kolor>([](const NBDrawingNote &note) { return note.lineKolor(); }));
    const std::optional<int32_t> style = common<int32_t>([](const NBDrawingNote &note) { return note.lineStyle(); });
    // An index of -1 leaves the box blank when there is no common style.
    m_outlineStyleButton->setCurrentIndex(style ? *style : -1);
    const std::optional<double> width = common<double>([](const NBDrawingNote &note) { return note.lineWidth(); });
    {
        // Unblocked, setValue would run setThickness and write the rounded number back: showing a
        // 1.5-point line would make it 2 points thick, and a selection without a common width
        // would be set to 0.
        const QSignalBlocker quiet(m_thicknessSlider);
        m_thicknessSlider->setValue(width ? int(std::lround(*width)) : 0);
    }
    setMeasureValue(m_thicknessField, width ? TruncateToMeasure(*width * kEmuPerPoint) : kNoMeasure);
    showState(m_curveButton, common<bool>([](const NBDrawingNote &note) { return note.isCurved(); }));
    showState(m_arrowStartButton, common<bool>([](const NBDrawingNote &note) { return note.arrowOnStart(); }));
    showState(m_arrowEndButton, common<bool>([](const NBDrawingNote &note) { return note.arrowOnEnd(); }));
    // A missing common state counts as not off, so the controls stay usable when only some
    // drawings have an outline.
    const bool notOff = !outline || *outline;
    for (QWidget *control : std::initializer_list<QWidget *>{m_outlineColorSwatch, m_outlineStyleButton,
                                                             m_thicknessField, m_thicknessSlider})
        control->setEnabled(notOff);
    // One matching drawing is enough to show a button. The test takes a plain function pointer,
    // which the two helpers above fit.
    const auto any = [this](bool (*test)(const NBDrawingNote &)) {
        return std::any_of(zidir().begin(), zidir().end(), [test](const auto &note) { return test(*note); });
    };
    m_curveButton->setVisible(notOff && any(IsCornerLine));
    m_arrowStartButton->setVisible(notOff && any(IsStraightOrCornerLine));
    m_arrowEndButton->setVisible(notOff && any(IsStraightOrCornerLine));
}

void NBFormatNoteDrawLineVC::unitsChanged(const platform::Notification &)
{
    RedrawMeasureField(m_thicknessField);
}

void NBFormatNoteDrawLineVC::setOutline()
{
    const bool on = wantedState(m_outlineButton);
    changeDrawings([on](NBDrawingNote &note) {
        // Drawings already in the wanted state are left alone, so switching on a mixed selection
        // doesn't reset existing outlines to 1 point.
        if (IsVisible(note.lineKolor()) == on)
            return;
        if (on) {
            EnsureOutline(note);
            return;
        }
        // The width goes to 0 along with the colour, so the former thickness is not kept;
        // switching on again starts from EnsureOutline's values.
        note.setLineStyle(0);
        note.setLineWidth(0.0);
        note.setLineKolor(kNoKolor);
    });
}

void NBFormatNoteDrawLineVC::setOutlineColor(Kolor kolor)
{
    if (colorBlocked())
        return;
    changeDrawings([kolor](NBDrawingNote &note) {
        // This has to come before the colour is set. With a visible colour already in place
        // EnsureOutline would return early, and a drawing whose outline was switched off would
        // keep its width of 0.
        EnsureOutline(note);
        note.setLineKolor(kolor);
    });
    NBPrefController::sharedInstance().setLineKolor(kolor);
}

void NBFormatNoteDrawLineVC::setOutlineStyle(int style)
{
    changeDrawings([style](NBDrawingNote &note) {
        // Without this a drawing with no outline would take the style but still have no visible
        // line.
        EnsureOutline(note);
        note.setLineStyle(style);
    });
}

void NBFormatNoteDrawLineVC::setThickness(QWidget *sender)
{
    const measure value = MeasureFromControl(sender, kThicknessStep);
    YankFocusForSliderPair(sender, m_thicknessField);
    // An unusable entry or a negative one leaves the drawings as they are; 0 is accepted.
    if (value == kNoMeasure || value < 0)
        return;
    // Drawings hold their width in points, so 19050 EMU become 1.5.
    const double width = double(value) / kEmuPerPoint;
    changeDrawings([width](NBDrawingNote &note) { note.setLineWidth(width); }, false);
    {
        // Both controls are set here so that the one not used follows the other. A typed 1.5 moves
        // the slider to 2, and the blocker keeps that rounded 2 from replacing the 1.5 in the
        // drawings.
        const QSignalBlocker quiet(m_thicknessSlider);
        m_thicknessSlider->setValue(int(std::lround(width)));
    }
    setMeasureValue(m_thicknessField, value);
    NBPrefController::sharedInstance().setLineWidth(width);
}

void NBFormatNoteDrawLineVC::setCurve()
{
    const bool curved = wantedState(m_curveButton);
    changeDrawings([curved](NBDrawingNote &note) {
        EnsureOutline(note);
        note.setCurved(curved);
    });
}

void NBFormatNoteDrawLineVC::changeArrow(QCheckBox *sender)
{
    const bool on = wantedState(sender);
    // Both arrow boxes share this method, and the sender decides which end is changed.
    const bool start = sender == m_arrowStartButton;
    NBPageView *view = pageView();
    changeDrawings([on, start, view](NBDrawingNote &note) {
        EnsureOutline(note);
        if (start)
            note.setArrowOnStart(on);
        else
            note.setArrowOnEnd(on);
        // The frame is read after the arrow is set, so the page view gets it as it stands with the
        // change made.
        if (view)
            view->setFrameForNote(note.frame(), &note);
    });
}
