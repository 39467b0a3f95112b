/*
 * Connects three pairs of field and slider to the scale, rotation and opacity of one selected
 * image note. The model reaches the controls through selectionChanged; edits go the other way,
 * each handler reading its sender and changing the note through its view. Percent and degrees both
 * travel as measures, with kEmuPerPoint to one unit. Scaling, rotation and reset change the frame,
 * so they end in a size announcement that comes back to this panel, while setOpacity refreshes its
 * own controls.
 */
#include "FormatPanelControllers/NBFormatNotePictureVC.h"

#include "FormatPanelControllers/NBModelPanelControls.h"

#include "Model/NBImageNote.h"
#include "Model/NBUndo.h"
#include "NotificationCenter.h"
#include "Views/NBImageNoteView.h"
#include "Views/NBPageView.h"

#include "bwMeasureControl.h"
#include "bwUISupport.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include <cmath>

namespace {

// 100 percent as the percent fields hold it: one percent is kEmuPerPoint.
constexpr measure kFullOpacity = 100 * kEmuPerPoint;
// Rotation to 0.01 degree.
constexpr int32_t kRotationStep = 127;
// Width and height scales closer than this count as one scale.
constexpr double kSameScale = 0.01;

void ShowSliderValue(QSlider *slider, double value)
{
    const QSignalBlocker quiet(slider);
    slider->setValue(int(std::lround(value)));
}

} // namespace

QWidget *NBFormatNotePictureVC::loadView()
{
    auto *view = new QWidget;
    auto *grid = new QGridLayout(view);
    // The range starts at 1 percent, as setScaling refuses a scale of 0.
    m_scalingField = MakeMeasureField(view, kUnitPercent, true, kEmuPerPoint, 1600 * kEmuPerPoint);
    m_scalingSlider = MakeLogSlider(view);
    // Degrees are held as if they were points, so the field can share the measure code; the slider
    // beside it counts whole degrees.
    m_rotationField = MakeMeasureField(view, kUnitPoints, true, -kFullTurnMeasure, kFullTurnMeasure);
    m_rotationSlider = new QSlider(Qt::Horizontal, view);
    m_rotationSlider->setRange(-360, 360);
    m_opacityField = MakeMeasureField(view, kUnitPercent, true, 0, kFullOpacity);
    m_opacitySlider = new QSlider(Qt::Horizontal, view);
    m_opacitySlider->setRange(0, 100);
    AddPanelRow(*grid, QStringLiteral("Scaling:"), m_scalingField);
    AddPanelRow(*grid, QString(), m_scalingSlider);
    AddPanelRow(*grid, QStringLiteral("Rotation:"), m_rotationField);
    AddPanelRow(*grid, QString(), m_rotationSlider);
    AddPanelRow(*grid, QStringLiteral("Opacity:"), m_opacityField);
    AddPanelRow(*grid, QString(), m_opacitySlider);
    m_resetButton = new QPushButton(QStringLiteral("Reset"), view);
    AddPanelRow(*grid, QString(), m_resetButton);
    FinishPanelView(*view, QStringLiteral("Picture"));
    return view;
}

void NBFormatNotePictureVC::awakeFromNib()
{
    NBFormatModelVC::awakeFromNib();
    actOnEdit(m_scalingField, [this] { setScaling(m_scalingField); });
    actOnEdit(m_rotationField, [this] { setRotation(m_rotationField); });
    actOnEdit(m_opacityField, [this] { setOpacity(m_opacityField); });
    connect(m_scalingSlider, &QSlider::valueChanged, this, [this] { setScaling(m_scalingSlider); });
    connect(m_rotationSlider, &QSlider::valueChanged, this, [this] { setRotation(m_rotationSlider); });
    connect(m_opacitySlider, &QSlider::valueChanged, this, [this] { setOpacity(m_opacitySlider); });
    connect(m_resetButton, &QPushButton::clicked, this, &NBFormatNotePictureVC::reset);
    platform::NotificationCenter &center = platform::Center();
    // No sender is named, so this panel's own announcements arrive here too; the methods that
    // change the frame count on that to refresh the controls.
    center.addObserver(this, QStringLiteral("hfquilo.noteSize"), nullptr,
                       [this](const platform::Notification &notice) { selectionChanged(&notice); });
    // A turn changes the frame, so a rotation notice from this page is passed on as a size notice.
    if (page())
        center.addObserver(this, QStringLiteral("hfquilo.rotation"), page().get(),
                           [this](const platform::Notification &) { announceNoteSize(); });
}

// The note is handed out even when no view is found, so callers test the returned view: a view
// that is not null means the note is there too.
NBImageNoteView *NBFormatNotePictureVC::imageNoteView(std::shared_ptr<NBNote> *note) const
{
    const std::shared_ptr<NBNote> image = singleNoteOfType(nullptr, {kNoteTypeImage});
    NBPageView *view = pageView();
    if (note)
        *note = image;
    return image && view ? qobject_cast<NBImageNoteView *>(view->noteView(image.get())) : nullptr;
}

void NBFormatNotePictureVC::selectionChanged(const platform::Notification *notice)
{
    const std::shared_ptr<NBNote> note = singleNoteOfType(notice, {kNoteTypeImage});
    NBImageNoteView *view = imageNoteView();
    if (!note || !view)
        return;
    const auto &image = static_cast<const NBImageNote &>(*note);
    const int32_t rotation = image.rotation();
    const QSizeF picture = view->bestSize();
    const QRectF frame = note->frame();
    // A picture without a size has no scale to show.
    const bool scalable = rotation == 0 && !picture.isEmpty();
    measure scale = kNoMeasure;
    // A turned picture's frame is the box around it, so its sides say nothing about the scale. A
    // picture of 200 x 100 in a frame of 100 x 50 gives 0.5 twice and shows 50 percent; in a frame
    // of 100 x 60 the scales are 0.5 and 0.6, and no scale is shown.
    if (scalable) {
        const double widthScale = frame.width() / picture.width();
        const double heightScale = frame.height() / picture.height();
        if (std::abs(widthScale - heightScale) < kSameScale)
            scale = TruncateToMeasure(100.0 * widthScale * kEmuPerPoint);
    }
    setMeasureValue(m_scalingField, scale);
    SetLogSliderPercent(*m_scalingSlider, scale);
    // A stretched picture keeps these enabled: a scale entered here gives it back its proportions.
    m_scalingField->setEnabled(scalable);
    m_scalingSlider->setEnabled(scalable);
    ShowSliderValue(m_rotationSlider, double(rotation) / kEmuPerPoint);
    setMeasureValue(m_rotationField, rotation);
    // Opacity is stored one higher than its measure, and a stored value below 1 means fully
    // opaque. A stored 1 is therefore 0 percent.
    const measure opacity = image.opacity() < 1 ? kFullOpacity : image.opacity() - 1;
    setMeasureValue(m_opacityField, opacity);
    ShowSliderValue(m_opacitySlider, double(opacity) / kEmuPerPoint);
}

// Scaling counts from the picture's own size: a picture without one (its file
// missing) is not scaled, since its frame would shrink to nothing.
void NBFormatNotePictureVC::setScaling(QWidget *sender)
{
    std::shared_ptr<NBNote> note;
    NBImageNoteView *view = imageNoteView(&note);
    NBPageView *holder = pageView();
    if (!view || !holder)
        return;
    const bool fromSlider = sender == m_scalingSlider;
    const measure value = fromSlider ? LogSliderPercent(*m_scalingSlider) : MeasureFromControl(sender, kPercentStep);
    if (fromSlider)
        YankFocusForSliderPair(m_scalingSlider, m_scalingField);
    const QSizeF picture = view->bestSize();
    if (value == kNoMeasure || value <= 0 || picture.isEmpty())
        return;
    // 50 percent arrives as 50 * kEmuPerPoint and becomes 0.5, so a picture of 200 x 100 gets a
    // frame of 100 x 50 with its top left corner in place.
    const double factor = double(value) / kEmuPerPoint / 100.0;
    const QRectF frame(note->frame().topLeft(), picture * factor);
    // Recorded while the note still has its old frame; the id kept in the member lets later
    // scalings join the same step.
    recordUndo(m_sizeUndoID, kUndoWithParent, kUndoNameResizeNote, {note->guid()});
    view->setNoteFrame(frame);
    saveElement(note);
    holder->updatePageSize(note.get());
    setMeasureValue(m_scalingField, value);
    if (!fromSlider)
        SetLogSliderPercent(*m_scalingSlider, value);
    announceNoteSize();
}

void NBFormatNotePictureVC::setRotation(QWidget *sender)
{
    NBImageNoteView *view = imageNoteView();
    const measure value = MeasureFromControl(sender, kRotationStep);
    YankFocusForSliderPair(sender, m_rotationField);
    if (!view || value == kNoMeasure)
        return;
    // The controls are not set here: the announcement leads to selectionChanged, which shows the
    // normalized angle.
    view->setRotation(NormalizedRotation(value));
    // The frame became the box around the turned picture.
    announceNoteSize();
}

void NBFormatNotePictureVC::setOpacity(QWidget *sender)
{
    NBImageNoteView *view = imageNoteView();
    const measure value = MeasureFromControl(sender, kOpacityStep);
    YankFocusForSliderPair(sender, m_opacityField);
    if (!view || value == kNoMeasure)
        return;
    // The counterpart of the reading in selectionChanged: 100 percent becomes 0, and 40 percent
    // becomes 40 * kEmuPerPoint + 1. The added 1 keeps 0 percent apart from the 0 that means
    // opaque.
    view->setOpacity(value >= kFullOpacity ? 0 : value + 1);
    // The frame stays as it was, so no size notice is sent, and the field and the slider are
    // matched by hand.
    setMeasureValue(m_opacityField, value);
    if (sender == m_opacityField)
        ShowSliderValue(m_opacitySlider, double(value) / kEmuPerPoint);
}

void NBFormatNotePictureVC::reset()
{
    if (NBImageNoteView *view = imageNoteView()) {
        view->revert(true);
        announceNoteSize();
    }
}

void NBFormatNotePictureVC::announceNoteSize()
{
    announceModelChange(QStringLiteral("hfquilo.noteSize"));
}
