/*
 * Shows the frames of the selected zidir in four fields and writes an edited field back to them.
 * selectionChanged folds the frames into one value per field and decides which controls are
 * enabled; applyField changes the zidir that allow it, then refreshes the panel and announces the
 * new size. m_noteType links the two halves of the panel: the last refresh sets it, and the
 * default size buttons store under it.
 */
#include "FormatPanelControllers/NBFormatNoteSizeVC.h"

#include "FormatPanelControllers/NBModelPanelControls.h"

#include "Controllers/NBPrefController.h"
#include "Model/NBNote.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBPageLayout.h"
#include "Model/NBUndo.h"
#include "NotificationCenter.h"
#include "Views/NBNoteView.h"
#include "Views/NBPageView.h"

#include "bwMeasureControl.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The kinds that new zidir take a remembered size for.
bool HasDefaultSize(int32_t noteType)
{
    switch (noteType) {
    case kNoteTypeAudio:
    case kNoteTypeImage:
    case kNoteTypePDF:
    case kNoteTypeText:
    case kNoteTypeWeb:
        return true;
    default:
        return false;
    }
}

// Whole measures let frames be compared exactly. The order must stay that of the Field enum,
// because selectionChanged indexes the result by field.
std::array<measure, 4> FrameMeasures(const QRectF &frame)
{
    return {TruncateToMeasure(frame.x() * kEmuPerPoint), TruncateToMeasure(frame.y() * kEmuPerPoint),
            TruncateToMeasure(frame.width() * kEmuPerPoint), TruncateToMeasure(frame.height() * kEmuPerPoint)};
}

// The larger of the value and the minimum; the value alone without a minimum.
double AtLeast(double value, double minimum)
{
    // NaN stands for no minimum. A value of 50 with a minimum of 80 gives 80; with NaN it stays
    // 50.
    return std::isnan(minimum) ? value : std::max(value, minimum);
}

} // namespace

QWidget *NBFormatNoteSizeVC::loadView()
{
    auto *view = new QWidget;
    auto *grid = new QGridLayout(view);
    // In the order of the Field enum, which also numbers m_fields.
    const char *captions[kFieldCount] = {"Left:", "Top:", "Width:", "Height:"};
    for (int field = 0; field < kFieldCount; ++field) {
        m_fields[field] = MakeMeasureField(view);
        AddPanelRow(*grid, QString::fromLatin1(captions[field]), m_fields[field]);
    }
    auto *buttons = new QWidget(view);
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    m_defaultButton = new QPushButton(QStringLiteral("Set Default"), buttons);
    m_clearButton = new QPushButton(QStringLiteral("Clear Default"), buttons);
    row->addWidget(m_defaultButton);
    row->addWidget(m_clearButton);
    AddPanelRow(*grid, QString(), buttons);
    FinishPanelView(*view, QStringLiteral("Note Size"));
    return view;
}

void NBFormatNoteSizeVC::awakeFromNib()
{
    NBFormatModelVC::awakeFromNib();
    // The field is captured by value, since the edit comes long after the loop has ended.
    for (int field = 0; field < kFieldCount; ++field)
        actOnEdit(m_fields[field], [this, field] { applyField(Field(field)); });
    connect(m_defaultButton, &QPushButton::clicked, this, &NBFormatNoteSizeVC::setDefault);
    connect(m_clearButton, &QPushButton::clicked, this, &NBFormatNoteSizeVC::clearDefault);
    // The picture panel announces its scalings and turns under this name too, so the fields follow
    // them.
    platform::Center().addObserver(this, QStringLiteral("hfquilo.noteSize"), nullptr,
                                   [this](const platform::Notification &notice) { selectionChanged(&notice); });
}

void NBFormatNoteSizeVC::selectionChanged(const platform::Notification *notice)
{
    const std::vector<std::shared_ptr<NBNote>> zidir = selectedZidir(notice);
    if (zidir.empty())
        return;
    m_noteType = zidir.front()->noteType();
    bool movable = false;
    bool resizable = false;
    bool heightFixed = true;
    std::array<measure, 4> shown = FrameMeasures(zidir.front()->frame());
    for (const std::shared_ptr<NBNote> &note : zidir) {
        // Falls to 0 at the first note of another kind and stays there, as later zidir are then
        // compared with 0.
        if (note->noteType() != m_noteType)
            m_noteType = 0;
        // One note that can move or be resized is enough to enable a field, because applyField
        // skips the others. The height is locked only when every selected note has a fixed height.
        movable = movable || note->isMoveable();
        resizable = resizable || note->isResizeable();
        heightFixed = heightFixed && note->isHeightFixed();
        // Widths of 100 and 100 stay 100; widths of 100 and 120 become kNoMeasure, for that field
        // alone.
        const std::array<measure, 4> values = FrameMeasures(note->frame());
        for (size_t index = 0; index < values.size(); ++index)
            if (values[index] != shown[index])
                shown[index] = kNoMeasure;
    }
    // Mixed values show "-"; a place left of or above the page shows nothing.
    for (int field = 0; field < kFieldCount; ++field) {
        // This test relies on kNoMeasure not being negative; otherwise mixed values would be
        // cleared as well.
        if (shown[size_t(field)] < 0)
            m_fields[field]->clear();
        else
            setMeasureValue(m_fields[field], shown[size_t(field)]);
    }
    // Kinds without a default size are treated like a mixed selection, so both buttons below are
    // disabled.
    if (!HasDefaultSize(m_noteType))
        m_noteType = 0;
    // Width and height must be shared, since setDefault takes the size of the first note alone.
    m_defaultButton->setEnabled(resizable && m_noteType != 0 && shown[kWidth] != kNoMeasure &&
                                shown[kHeight] != kNoMeasure);
    // An empty size means that no default is stored; clearDefault writes one for that reason.
    m_clearButton->setEnabled(m_noteType != 0 &&
                              !NBPrefController::sharedInstance().defaultSizeForNoteType(m_noteType).isEmpty());
    m_fields[kLeft]->setEnabled(movable);
    m_fields[kTop]->setEnabled(movable);
    m_fields[kWidth]->setEnabled(resizable);
    m_fields[kHeight]->setEnabled(resizable && !heightFixed);
}

void NBFormatNoteSizeVC::unitsChanged(const platform::Notification &)
{
    for (QLineEdit *field : m_fields)
        RedrawMeasureField(field);
}

// A field left mixed or empty holds no value: it moves nothing, where the
// value passed on would put the zidir far off the page.
void NBFormatNoteSizeVC::applyField(Field field)
{
    const bool empty = m_fields[field]->text().trimmed().isEmpty();
    const measure value = empty ? kNoMeasure : measureValue(m_fields[field]);
    NBPageView *view = pageView();
    const std::vector<std::shared_ptr<NBNote>> zidir = selectedZidir(nullptr);
    if (value == kNoMeasure || !view || zidir.empty()) {
        // Puts the zidir's real values back in place of what was left in the field.
        selectionChanged(nullptr);
        return;
    }
    // One step covers the whole selection, including zidir that the loop then skips.
    recordUndo(m_undoID, kUndoWithParent, kUndoNameResizeNote, guidsOf(zidir));
    const double points = double(value) / kEmuPerPoint;
    bool changed = false;
    for (const std::shared_ptr<NBNote> &note : zidir) {
        NBNoteView *noteView = view->noteView(note.get());
        const bool movable = note->isMoveable();
        const bool resizable = note->isResizeable();
        // The rules that enable the fields, now applied note by note: with one fixed and one free
        // height selected, the height field is enabled but only the free note changes.
        const bool qualifies = (field == kLeft || field == kTop) ? movable
                               : field == kWidth                 ? resizable
                                                                 : resizable && !note->isHeightFixed();
        if (!noteView || !qualifies)
            continue;
        QRectF frame = note->frame();
        const QSizeF minimum = noteView->minimumSize();
        switch (field) {
        case kLeft:
            // Moving keeps the size, while setting the width or height keeps the top left corner.
            // For a note at 10 with a width of 100, a left of 30 gives 30 to 130; a width of 50
            // gives 10 to 60, if the minimum allows it.
            frame.moveLeft(points);
            break;
        case kTop:
            frame.moveTop(points);
            break;
        case kWidth:
            frame.setWidth(AtLeast(points, minimum.width()));
            break;
        default:
            frame.setHeight(AtLeast(points, minimum.height()));
            break;
        }
        noteView->setNoteFrame(frame);
        saveElement(note);
        view->updatePageSize(note.get());
        changed = true;
    }
    // Needed even after a successful edit, since a minimum may have raised the value: 20 typed
    // against a minimum of 50 now shows 50.
    selectionChanged(nullptr);
    if (!changed)
        return;
    // The layout is dropped before the announcement, so that observers do not work with the old
    // one. The page is saved once, after all the zidir.
    InvalidatePageLayout(page().get());
    announceModelChange(QStringLiteral("hfquilo.noteSize"));
    saveElement(page());
}

// Its button is enabled only while the selected zidir share one kind, width and height, so the
// first note speaks for all of them.
void NBFormatNoteSizeVC::setDefault()
{
    const std::vector<std::shared_ptr<NBNote>> zidir = selectedZidir(nullptr);
    const QSizeF size = zidir.empty() ? QSizeF(0, 0) : zidir.front()->frame().size();
    NBPrefController::sharedInstance().setDefaultSize(size, m_noteType);
    m_clearButton->setEnabled(true);
}

void NBFormatNoteSizeVC::clearDefault()
{
    NBPrefController::sharedInstance().setDefaultSize(QSizeF(0, 0), m_noteType);
    m_clearButton->setEnabled(false);
}
