/*
 * Builds the pane of drawing controls and keeps it in step with the shared preferences. A change
 * runs from a control to its setter, which writes the preference first and then posts a
 * notification; observers in the panes reload their controls from the preferences, so the order
 * matters. The window's selection is followed separately and only decides whether the format
 * button is enabled. That part starts one turn of the event loop after construction.
 */
#include "Views/NBWorkbenchDrawingVC.h"

#include "Controllers/NBPrefController.h"
#include "Model/NBNote.h"
#include "Views/NBColorWell.h"
#include "Views/NBFormatDomains.h"
#include "Views/NBPageView.h"
#include "Views/NBWorkbenchOwner.h"
#include "Views/Q4DrawingToolView.h"

#include "BWMeasureFormatter.h"
#include "NotificationCenter.h"
#include "bwLog.h"
#include "bwMeasureControl.h"
#include "bwUISupport.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// One point is 12700 units, so the range of 1 to 20 points is 12700 to 254000 units, and a step of
// 6350 is half a point.
constexpr double kWidthUnitsPerPoint = 12700;
// Widths are kept in half points.
constexpr int32_t kWidthStep = 6350;
constexpr int kThinnestLine = 1;
constexpr int kThickestLine = 20;

// Posted with the sending pane as its object, so that the sender can recognise and skip its own
// notice.
const QString kGlobalDraw = QStringLiteral("hfquilo.globalDraw");
// Posted without an object, so the sending pane reloads its two check boxes as well.
const QString kObeyReset = QStringLiteral("hfquilo.obeyReset");

} // namespace

NBWorkbenchDrawingVC::NBWorkbenchDrawingVC(NBWorkbenchOwner *owner, QWidget *parent)
    : QWidget(parent), m_owner(owner), m_outlineColorSwatch(new NBColorWell(kOpaqueBlack, this)),
      m_fillColorSwatch(new NBColorWell(kNoKolor, this)), m_thicknessSlider(new QSlider(Qt::Horizontal, this)),
      m_thicknessField(new QLineEdit(this)), m_arrowStartButton(new QCheckBox(tr("Start"), this)),
      m_arrowEndButton(new QCheckBox(tr("End"), this)),
      m_resetButton(new QCheckBox(tr("Back to selection after drawing"), this)),
      m_snapButton(new QCheckBox(tr("Ignore the grid"), this)), m_formatButton(new QPushButton(tr("Format…"), this))
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new Q4DrawingToolView(this), 0, Qt::AlignHCenter);
    auto *form = new QFormLayout;
    form->addRow(tr("Line:"), m_outlineColorSwatch);
    form->addRow(tr("Fill:"), m_fillColorSwatch);
    auto *width = new QHBoxLayout;
    width->addWidget(m_thicknessSlider, 1);
    width->addWidget(m_thicknessField);
    form->addRow(tr("Width:"), width);
    auto *arrows = new QHBoxLayout;
    arrows->addWidget(m_arrowStartButton);
    arrows->addWidget(m_arrowEndButton);
    form->addRow(tr("Arrows:"), arrows);
    layout->addLayout(form);
    layout->addWidget(m_resetButton);
    layout->addWidget(m_snapButton);
    layout->addWidget(m_formatButton, 0, Qt::AlignLeft);
    layout->addStretch(1);

    // The range is set before valueChanged is connected: raising the minimum to 1 moves the slider
    // off its initial 0, and a connected slider would write that 1 into the preferences.
    m_thicknessSlider->setRange(kThinnestLine, kThickestLine);
    auto *formatter = new BWMeasureFormatter(m_thicknessField);
    formatter->setMinimum(measure(kThinnestLine * kWidthUnitsPerPoint));
    formatter->setMaximum(measure(kThickestLine * kWidthUnitsPerPoint));
    formatter->setPreferredUnit(0);
    m_thicknessField->setValidator(formatter);
    m_thicknessField->setFixedWidth(64);
    m_formatButton->setEnabled(false);

    connect(m_outlineColorSwatch, &NBColorWell::kolorChanged, this, &NBWorkbenchDrawingVC::setOutlineColor);
    connect(m_fillColorSwatch, &NBColorWell::kolorChanged, this, &NBWorkbenchDrawingVC::setFillColor);
    // valueChanged also fires when code moves the slider, which is why the other methods block its
    // signals while they set it.
    connect(m_thicknessSlider, &QSlider::valueChanged, this, [this] { setThickness(m_thicknessSlider); });
    // The field's width is taken once when an edit of it ends.
    connect(m_thicknessField, &QLineEdit::textEdited, this, [this] { m_editingStarted = true; });
    // editingFinished also comes when the field merely loses focus. Only typing raises textEdited,
    // so passing through the field leaves the preference alone. The flag is cleared before the
    // value is taken, so a second signal during that work does nothing.
    connect(m_thicknessField, &QLineEdit::editingFinished, this, [this] {
        if (!m_editingStarted)
            return;
        m_editingStarted = false;
        setThickness(m_thicknessField);
    });
    // clicked, unlike toggled, is not emitted by setChecked, so loading the preferences into the
    // boxes does not write them back.
    for (QCheckBox *arrow : {m_arrowStartButton, m_arrowEndButton})
        connect(arrow, &QCheckBox::clicked, this, [this, arrow] { changeArrow(arrow); });
    connect(m_resetButton, &QCheckBox::clicked, this, &NBWorkbenchDrawingVC::changeResetOption);
    connect(m_snapButton, &QCheckBox::clicked, this, &NBWorkbenchDrawingVC::changeSnapOption);
    connect(m_formatButton, &QPushButton::clicked, this, &NBWorkbenchDrawingVC::formatDrawing);

    platform::Center().addObserver(this, kGlobalDraw, nullptr, [this](const platform::Notification &notice) {
        if (notice.object != this)
            globalDrawSettingsChanged();
    });
    platform::Center().addObserver(this, kObeyReset, nullptr,
                                   [this](const platform::Notification &) { obeyReset(); });
    // The controls show the preferences at once; the window's selection
    // is followed once the pane is in place.
    globalDrawSettingsChanged();
    obeyReset();
    // The pane is the timer's context object, so the call is dropped if the pane is destroyed
    // first.
    QTimer::singleShot(0, this, &NBWorkbenchDrawingVC::finishSetup);
}

NBWorkbenchDrawingVC::~NBWorkbenchDrawingVC()
{
    // The observers capture this pane, so they must go before it does.
    platform::Center().removeObserver(this);
}

void NBWorkbenchDrawingVC::finishSetup()
{
    BW_ASSERT(m_owner, "Still not attached", return);
    // Only notices from this pane's own window count; the direct call afterwards picks up a
    // selection made before the observer existed.
    platform::Center().addObserver(this, QStringLiteral("hfquilo.selectedZidir"), m_owner->notebookWindow(),
                                   [this](const platform::Notification &) { noteSelectionChanged(); });
    noteSelectionChanged();
}

void NBWorkbenchDrawingVC::postGlobalDraw()
{
    platform::Center().postNotification(kGlobalDraw, this);
}

// Reads the preferences and writes none. A width of 2.5 points shows as 3 on the whole-point
// slider but as 31750 units in the field. Without the blocker the slider's move to 3 would call
// setThickness and replace the stored 2.5.
void NBWorkbenchDrawingVC::globalDrawSettingsChanged()
{
    const NBPrefController &preferences = NBPrefController::sharedInstance();
    m_outlineColorSwatch->setKolor(preferences.lineKolor());
    m_fillColorSwatch->setKolor(preferences.fillKolor());
    {
        const QSignalBlocker quiet(m_thicknessSlider);
        m_thicknessSlider->setValue(int(std::lround(preferences.lineWidth())));
    }
    setMeasureValue(m_thicknessField, measure(std::lround(preferences.lineWidth() * kWidthUnitsPerPoint)));
    m_arrowStartButton->setChecked(preferences.arrowOnStart());
    m_arrowEndButton->setChecked(preferences.arrowOnEnd());
}

void NBWorkbenchDrawingVC::obeyReset()
{
    const NBPrefController &preferences = NBPrefController::sharedInstance();
    m_resetButton->setChecked(preferences.resetDrawing());
    m_snapButton->setChecked(preferences.drawingIgnoreSnap());
}

void NBWorkbenchDrawingVC::noteSelectionChanged()
{
    // Without an owner or a page view nothing counts as selected. One drawing among other notes is
    // enough.
    const NBPageView *pageView = m_owner ? m_owner->pageView() : nullptr;
    bool drawing = false;
    if (pageView) {
        const std::vector<std::shared_ptr<NBNote>> selected = pageView->selectedZidir();
        drawing = std::any_of(selected.begin(), selected.end(), [](const std::shared_ptr<NBNote> &note) {
            return note->noteType() == kNoteTypeDrawing;
        });
    }
    setDrawingSelected(drawing);
}

void NBWorkbenchDrawingVC::setDrawingSelected(bool selected)
{
    m_drawingSelected = selected;
    m_formatButton->setEnabled(selected);
}

// The well is set here because this pane skips its own kGlobalDraw notice; the well and the
// preference then get the same kolor.
void NBWorkbenchDrawingVC::setFillColor()
{
    const Kolor kolor = m_fillColorSwatch->storedKolor();
    m_fillColorSwatch->setKolor(kolor);
    NBPrefController::sharedInstance().setFillKolor(kolor);
    postGlobalDraw();
}

void NBWorkbenchDrawingVC::setOutlineColor()
{
    const Kolor kolor = m_outlineColorSwatch->storedKolor();
    m_outlineColorSwatch->setKolor(kolor);
    NBPrefController::sharedInstance().setLineKolor(kolor);
    postGlobalDraw();
}

// Reads whichever control sent the change and brings both into line with it: 31750 units from the
// field give 2.5 points, the slider shows 3, and the preference keeps 2.5.
void NBWorkbenchDrawingVC::setThickness(QWidget *sender)
{
    const measure value = MeasureFromControl(sender, kWidthStep);
    // Text the formatter refuses changes nothing.
    if (value == kNoMeasure) {
        // Puts the stored width back into both controls.
        globalDrawSettingsChanged();
        return;
    }
    const double width = value / kWidthUnitsPerPoint;
    YankFocusForSliderPair(sender, this);
    {
        // An unblocked slider would re-enter this method with its rounded value and lose the half
        // point.
        const QSignalBlocker quiet(m_thicknessSlider);
        m_thicknessSlider->setValue(int(std::lround(width)));
    }
    setMeasureValue(m_thicknessField, value);
    NBPrefController::sharedInstance().setLineWidth(width);
    postGlobalDraw();
}

// A sender other than the start box is taken as the end box.
void NBWorkbenchDrawingVC::changeArrow(QAbstractButton *sender)
{
    NBPrefController &preferences = NBPrefController::sharedInstance();
    if (sender == m_arrowStartButton)
        preferences.setArrowOnStart(sender->isChecked());
    else
        preferences.setArrowOnEnd(sender->isChecked());
    postGlobalDraw();
}

void NBWorkbenchDrawingVC::changeResetOption()
{
    // Stored before the notice goes out, since obeyReset reads the preferences again.
    NBPrefController::sharedInstance().setResetDrawing(m_resetButton->isChecked());
    platform::Center().postNotification(kObeyReset);
}

void NBWorkbenchDrawingVC::changeSnapOption()
{
    NBPrefController::sharedInstance().setDrawingIgnoreSnap(m_snapButton->isChecked());
    platform::Center().postNotification(kObeyReset);
}

void NBWorkbenchDrawingVC::formatDrawing()
{
    if (m_owner)
        m_owner->selectFormatDomain(kFormatDomainNote, kFormatViewDrawingLine);
}
