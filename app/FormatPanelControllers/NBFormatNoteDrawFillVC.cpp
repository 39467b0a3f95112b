/*
 * Shows whether the selected drawings are filled and in which colour, and writes changes back to
 * them. showValues copies the values the drawings have in common into the controls, and the
 * controls' signals lead to setters that edit the drawings through changeDrawings. Closing a line
 * goes its own way, recording undo, saving and redrawing note by note.
 */
#include "FormatPanelControllers/NBFormatNoteDrawFillVC.h"

#include "FormatPanelControllers/NBModelPanelControls.h"

#include "Controllers/NBPrefController.h"
#include "Model/NBDrawingNote.h"
#include "SystemBeep.h"
#include "Views/NBColorWell.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QPushButton>

#include <algorithm>

namespace {

// A line of fewer points is open and has nothing to fill; closing a line
// needs one more than that.
constexpr uint64_t kFillablePoints = 4;
constexpr uint64_t kClosablePoints = 5;

} // namespace

QWidget *NBFormatNoteDrawFillVC::loadView()
{
    auto *view = new QWidget;
    auto *grid = new QGridLayout(view);
    m_fillButton = new QCheckBox(QStringLiteral("Fill"), view);
    m_fillButton->setTristate(true);
    m_fillColorSwatch = new NBColorWell(kNoKolor, view);
    m_closeShapeButton = new QPushButton(QStringLiteral("Close Shape"), view);
    AddPanelRow(*grid, QString(), m_fillButton);
    AddPanelRow(*grid, QStringLiteral("Colour:"), m_fillColorSwatch);
    AddPanelRow(*grid, QString(), m_closeShapeButton);
    FinishPanelView(*view, QStringLiteral("Drawing Fill"));
    return view;
}

void NBFormatNoteDrawFillVC::awakeFromNib()
{
    // setFillColor returns while this is set, so a colour the swatch reports during setup can't
    // reach the drawings or the preferences.
    setBlockColorChange(true);
    NBFormatDrawingVC::awakeFromNib();
    connect(m_fillButton, &QCheckBox::clicked, this, &NBFormatNoteDrawFillVC::setFill);
    connect(m_fillColorSwatch, &NBColorWell::kolorChanged, this,
            [this] { setFillColor(m_fillColorSwatch->storedKolor()); });
    connect(m_closeShapeButton, &QPushButton::clicked, this, &NBFormatNoteDrawFillVC::closeShape);
    setBlockColorChange(false);
}

// Shapes pass whatever their point count; a line of 3 points is left out and one of 4 is kept.
bool NBFormatNoteDrawFillVC::keeps(const NBDrawingNote &note) const
{
    return note.drawingType() != kDrawingLine || note.pointCount() >= kFillablePoints;
}

void NBFormatNoteDrawFillVC::showValues()
{
    m_canFill = !zidir().empty();
    const std::optional<bool> fill =
        common<bool>([](const NBDrawingNote &note) { return IsVisible(note.fillKolor()); });
    showState(m_fillButton, m_canFill ? fill : std::optional<bool>(false));
    m_fillButton->setEnabled(m_canFill);
    showKolor(m_fillColorSwatch, common<Kolor>([](const NBDrawingNote &note) { return note.fillKolor(); }));
    // Without a common fill state the swatch stays enabled, so a mixed selection can be given one
    // colour.
    m_fillColorSwatch->setEnabled(m_canFill && (!fill || *fill));
    m_closeShapeButton->setVisible(std::any_of(zidir().begin(), zidir().end(), [](const auto &note) {
        return note->drawingType() == kDrawingLine;
    }));
}

void NBFormatNoteDrawFillVC::setFill()
{
    // Drawings already in the wanted state are skipped, so switching on a mixed selection keeps
    // the colours already there.
    const bool on = wantedState(m_fillButton);
    changeDrawings([on](NBDrawingNote &note) {
        if (IsVisible(note.fillKolor()) != on)
            note.setFillKolor(on ? kDrawingBlack : kNoKolor);
    });
}

void NBFormatNoteDrawFillVC::setFillColor(Kolor kolor)
{
    if (colorBlocked())
        return;
    changeDrawings([kolor](NBDrawingNote &note) { note.setFillKolor(kolor); }, false);
    // A colour that isn't visible counts as no fill: it clears the box and disables the swatch.
    m_fillButton->setCheckState(IsVisible(kolor) ? Qt::Checked : Qt::Unchecked);
    m_fillColorSwatch->setEnabled(IsVisible(kolor));
    setCurrentKolor(kolor);
    NBPrefController::sharedInstance().setFillKolor(kolor);
}

void NBFormatNoteDrawFillVC::closeShape()
{
    bool closed = false;
    for (const std::shared_ptr<NBDrawingNote> &note : zidir()) {
        const uint64_t count = note->pointCount();
        if (count < kClosablePoints || note->pointAtIndex(0) == note->pointAtIndex(count - 1))
            continue;
        recordDrawingUndo();
        // The index is one past the last point: an open line with points 0 to 4 gets a copy of
        // point 0 as point 5.
        note->setPoint(note->pointAtIndex(0), count);
        saveElement(note);
        invalidate(*note);
        closed = true;
    }
    if (!closed)
        platform::SystemBeep();
}
