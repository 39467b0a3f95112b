/*
 * Shows the alignment, indents, line height and spacing of the selected paragraphs and writes
 * changes back to them. Each measure has a field and a slider built from one row of kPairRows.
 * selectionChanged fills both from the paragraph properties, and an edit in either goes through
 * setMeasureFromControl, which first adjusts the opposite indent if needed, then applies the value
 * and shows it in the pair. Indent edits also queue a check, enforceLimits, that zeroes the
 * changed indent when too little room is left.
 */
#include "FormatPanelControllers/NBFormatParaSpacingVC.h"

#include "FormatPanelControllers/NBSlider.h"
#include "Model/NBLumaretDocument.h"
#include "Model/NBPage.h"
#include "Model/NBPageLayout.h"
#include "NotificationCenter.h"
#include "bwMeasureControl.h"
#include "bwUISupport.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

const QString kEnforceIndentLimits = QStringLiteral("hfquilo.enforceIndentLimits");
const QString kAlignChange = QStringLiteral("hfquilo.alignChange");
constexpr int32_t kTenth = 1270;  // of the line spacing factor, 12,700 being 1.0
constexpr measure kSingleSpacing = 12700;
constexpr measure kDefaultLineHeight = 228600;  // 18 points

// The first-line or left indent as it was before a change of the other pushed it.
measure g_rememberedIndent = kNoMeasure;

// The slider limits times emuPerStep give the range as a measure: 360 steps of a point are
// 4,572,000, or 5 inches.
struct PairRow
{
    const char *key;
    const char *title;
    int sliderMinimum;  // in slider steps
    int sliderMaximum;
    int32_t emuPerStep;
    bool fieldLimitedBySlider;
};

// The rows must stay in PairIndex order, since loadView uses one index for this table and for
// m_pairs. The multiple counts in tenths, so 5 to 30 means 0.5 to 3.0, or 6,350 to 38,100.
constexpr PairRow kPairRows[NBFormatParaSpacingVC::kPairCount] = {
    {"indent1", "First line:", -360, 360, kEmuPerPoint, true},
    {"indent_l", "Left:", 0, 360, kEmuPerPoint, true},
    {"indent_r", "Right:", 0, 360, kEmuPerPoint, false},
    {"line_height", "Line height:", 0, 144, kEmuPerPoint, true},
    {"before", "Before:", 0, 144, kEmuPerPoint, false},
    {"after", "After:", 0, 144, kEmuPerPoint, false},
    {"multiple", "Multiple:", 5, 30, kTenth, false},
};

// The code becomes the button's id in the group, so a click hands setAlignment the engine's number
// directly.
struct AlignmentSegment
{
    const char *title;
    int code;  // the engine's alignment
};
constexpr AlignmentSegment kAlignmentSegments[] = {{"Left", 0}, {"Center", 1}, {"Justify", 2}, {"Right", 3}};

bool IsIndent(NBFormatParaSpacingVC::PairIndex index)
{
    return index == NBFormatParaSpacingVC::kFirstIndent || index == NBFormatParaSpacingVC::kLeftIndent
           || index == NBFormatParaSpacingVC::kRightIndent;
}

} // namespace

// The last sentence must agree with enforceLimits, which applies 0 to the changed indent before it
// shows the alert.
const QString kIndentLimitText = QStringLiteral(
    "The indents do not leave any room for text in the note. Their combined value is %1, but it should be less than "
    "%2.\n\nThe value you changed has been reset to zero.");

QWidget *NBFormatParaSpacingVC::loadView()
{
    auto *view = new QWidget;
    view->setToolTip(tr("Spacing"));
    auto *layout = new QVBoxLayout(view);

    auto *alignments = new QHBoxLayout;
    m_alignmentControl = new QButtonGroup(view);
    for (const AlignmentSegment &segment : kAlignmentSegments) {
        auto *button = new QToolButton(view);
        button->setText(tr(segment.title));
        button->setCheckable(true);
        m_alignmentControl->addButton(button, segment.code);
        alignments->addWidget(button);
    }
    alignments->addStretch(1);
    layout->addLayout(alignments);
    connect(m_alignmentControl, &QButtonGroup::idClicked, this, &NBFormatParaSpacingVC::setAlignment);

    auto *grid = new QGridLayout;
    for (int index = 0; index < kPairCount; ++index) {
        const PairRow &row = kPairRows[index];
        Pair &pair = m_pairs[size_t(index)];
        const bool multiple = index == kMultiple;
        pair.key = row.key;
        pair.emuPerStep = row.emuPerStep;
        // The multiple's field stays in points whatever unit the user chose: 12,700 is both one
        // point and the factor 1.0, so the factor reads as a plain number.
        pair.field = newMeasureField(view, multiple ? kUnitPoints : kUnitCurrent, multiple);
        pair.slider = newSlider(view, row.sliderMinimum, row.sliderMaximum, nullptr);
        // The multiple's field accepts 0 to 38,100 although its slider starts at 0.5. The right
        // indent and the spacing before and after get no limit here, so their fields can hold more
        // than their sliders can show.
        if (row.fieldLimitedBySlider)
            limitField(pair.field, row.sliderMinimum * row.emuPerStep, row.sliderMaximum * row.emuPerStep);
        else if (multiple)
            limitField(pair.field, 0, row.sliderMaximum * row.emuPerStep);
        grid->addWidget(new QLabel(tr(row.title), view), index, 0);
        grid->addWidget(pair.slider, index, 1);
        grid->addWidget(pair.field, index, 2);
        const auto which = PairIndex(index);
        connect(pair.slider, &QSlider::valueChanged, this,
                [this, which] { setMeasureFromControl(which, m_pairs[which].slider); });
        actOnEdit(pair.field, [this, which] { setMeasureFromControl(which, m_pairs[which].field); });
    }
    m_listCautionImage = new QLabel(view);
    m_listCautionImage->setPixmap(QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16));
    m_listCautionImage->setToolTip(tr("A list sets the indents of these paragraphs."));
    m_listCautionImage->hide();
    // Spans two grid rows, beside the first-line and left indents, which are the two that a list
    // takes over.
    grid->addWidget(m_listCautionImage, kFirstIndent, 3, 2, 1);
    layout->addLayout(grid);

    m_lineHeightOption = NewHeightModeGroup(view, layout);
    connect(m_lineHeightOption, &QButtonGroup::idClicked, this, &NBFormatParaSpacingVC::setHeightMode);
    return view;
}

void NBFormatParaSpacingVC::awakeFromNib()
{
    NBFormatTextBaseVC::awakeFromNib();
    platform::NotificationCenter &center = platform::Center();
    const auto refresh = [this](const platform::Notification &notice) { selectionChanged(&notice); };
    center.addObserver(this, kIndentsNotification, nullptr, refresh);
    if (document()) {
        void *sender = static_cast<LBDocument *>(document());
        center.addObserver(this, kEnforceIndentLimits, sender, [this](const platform::Notification &notice) {
            enforceLimits(notice.userInfo.value(QStringLiteral("prop")).toString());
        });
        center.addObserver(this, kAlignChange, sender, refresh);
    }
    if (page()) {
        center.addObserver(this, QStringLiteral("hfquilo.snapLineHeight!"), page().get(),
                           [this](const platform::Notification &) {
                               // The cached properties must go first, or selectionChanged could
                               // show the values from before the snap.
                               NBPropertyCache::sharedInstance().releaseProperties();
                               selectionChanged(nullptr);
                           });
    }
}

// Shows a value in both controls without applying it. The slider gets the nearest step, so 228,600
// at a point per step becomes 18, and it stops at its own range while the field keeps the full
// value. kNoMeasure puts the slider at 0, or at its minimum if that is higher.
void NBFormatParaSpacingVC::show(const Pair &pair, measure value)
{
    setMeasureValue(pair.field, value);
    // Without the blocker, valueChanged would call setMeasureFromControl and write the slider's
    // rounded or clamped value back to the paragraphs.
    const QSignalBlocker quiet(pair.slider);
    pair.slider->setValue(value == kNoMeasure ? 0 : int(std::lround(double(value) / pair.emuPerStep)));
}

// The stored number carries the mode in its sign, so the field gets the absolute value and
// HeightModeOf picks the button. A missing value leaves the pair blank and no mode chosen.
void NBFormatParaSpacingVC::showLineHeight(const QVariant &stored)
{
    const Pair &height = m_pairs[kLineHeight];
    if (!stored.isValid()) {
        show(height, kNoMeasure);
        ShowChoice(m_lineHeightOption, -1);
        return;
    }
    const measure value = stored.toInt();
    show(height, std::abs(value));
    ShowChoice(m_lineHeightOption, HeightModeOf(value));
}

void NBFormatParaSpacingVC::selectionChanged(const platform::Notification *notice)
{
    const std::optional<QVariantMap> properties = propertiesForNotice(&NBPropertyCache::paragraphProperties, notice);
    if (!properties)
        return;
    const QVariant alignment = properties->value(QStringLiteral("p_align"));
    ShowChoice(m_alignmentControl, alignment.isValid() ? alignment.toInt() : -1);
    for (const PairIndex index : {kFirstIndent, kLeftIndent, kRightIndent, kBefore, kAfter})
        show(m_pairs[index], MeasureOfProperty(properties->value(QLatin1String(m_pairs[index].key))));
    showLineHeight(properties->value(QStringLiteral("line_height")));
    const measure multiple = MeasureOfProperty(properties->value(QStringLiteral("multiple")));
    // A stored 0 stands for single spacing and is shown as 1.0; setMeasureFromControl makes the
    // reverse change when it stores.
    show(m_pairs[kMultiple], multiple == 0 ? kSingleSpacing : multiple);

    // A line height forced by the page grid overrides these four measures, so their controls and
    // the height modes are disabled, though they still show the stored values.
    const bool forced = page() && ForcedLineHeight(page()->pageGrid()) != 0;
    for (const PairIndex index : {kLineHeight, kBefore, kAfter, kMultiple}) {
        m_pairs[index].field->setEnabled(!forced);
        m_pairs[index].slider->setEnabled(!forced);
    }
    for (QAbstractButton *mode : m_lineHeightOption->buttons())
        mode->setEnabled(!forced);

    // This has to follow the loop that filled the indents, since it blanks the first-line and left
    // pairs again when the list sets them. The right indent stays editable.
    const std::optional<QVariantMap> list = NBPropertyCache::sharedInstance().listProperties(document(), nullptr);
    const bool listIndents = list && list->value(QStringLiteral("indent")).toInt() != 0;
    m_listCautionImage->setVisible(listIndents);
    for (const PairIndex index : {kFirstIndent, kLeftIndent}) {
        m_pairs[index].field->setEnabled(!listIndents);
        m_pairs[index].slider->setEnabled(!listIndents);
        if (listIndents)
            show(m_pairs[index], kNoMeasure);
    }
}

void NBFormatParaSpacingVC::setAlignment(int code)
{
    if (!document())
        return;
    document()->applyParagraphFormat(pane(), QStringLiteral("p_align"), code);
    // The cache is emptied before the notice is posted because this panel observes kAlignChange
    // too and answers it by reading the properties again.
    NBPropertyCache::sharedInstance().releaseProperties();
    ShowChoice(m_alignmentControl, code);
    platform::Center().postNotification(kAlignChange, static_cast<LBDocument *>(document()));
}

// A slider position is turned into a measure and rounded: position 15 of the multiple gives 15 *
// 1,270 = 19,050, or 1.5, kept on a whole tenth. Any other sender is read as a field, and
// kNoMeasure from it makes the caller stop.
measure NBFormatParaSpacingVC::readFrom(const Pair &pair, QWidget *sender) const
{
    if (sender == pair.slider) {
        const measure value = measure(pair.slider->value()) * pair.emuPerStep;
        return RoundMeasure(value, pair.emuPerStep == kTenth ? kTenth : kUserUnitStep);
    }
    return MeasureFromControl(sender, kUserUnitStep);
}

void NBFormatParaSpacingVC::applyShown(PairIndex index, measure value)
{
    show(m_pairs[index], value);
    document()->applyParagraphFormat(pane(), QLatin1String(m_pairs[index].key), value);
}

// Called before the changed value itself is applied, so only the opposite indent is read from its
// field and written here. A blank opposite field counts as 0.
void NBFormatParaSpacingVC::keepIndentsPossible(PairIndex changed, measure value)
{
    const auto shownOrZero = [this](PairIndex index) {
        const measure shown = measureValue(m_pairs[index].field);
        return shown == kNoMeasure ? 0 : shown;
    };
    if (changed == kLeftIndent) {
        const measure first = shownOrZero(kFirstIndent);
        // With a first line of -36 points, a left indent of 20 pushes it to -20 and remembers -36.
        // Going on to 30 gives min(-20, -30) = -30, and at 36 or more the remembered -36 returns.
        // Only the first push is remembered, so later ones in the drag do not overwrite the
        // starting value.
        if (first < 0 && value < -first) {
            if (g_rememberedIndent == kNoMeasure)
                g_rememberedIndent = first;
            applyShown(kFirstIndent, -value);
        } else if (g_rememberedIndent != kNoMeasure) {
            const measure kept = g_rememberedIndent;
            applyShown(kFirstIndent, value >= -kept ? kept : std::min(first, -value));
        }
    } else if (changed == kFirstIndent) {
        const measure left = shownOrZero(kLeftIndent);
        // The mirror case: with a left indent of 10 points, a first line of -20 raises the left
        // indent to 20 and remembers 10. Moving back to -15 lowers it to 15, and a first line of 0
        // or more restores 10.
        if (value < 0 && left < -value) {
            if (g_rememberedIndent == kNoMeasure)
                g_rememberedIndent = left;
            applyShown(kLeftIndent, -value);
        } else if (g_rememberedIndent != kNoMeasure) {
            const measure newLeft = value >= 0 ? g_rememberedIndent : std::min(left, -value);
            if (newLeft != left)
                applyShown(kLeftIndent, newLeft);
        }
    }
}

// Handles an edit from either control of a pair. The value shown and the value stored can differ:
// a line height is stored with its mode in the sign, and a multiple of 1.0 is stored as 0.
void NBFormatParaSpacingVC::setMeasureFromControl(PairIndex index, QWidget *sender)
{
    const Pair &pair = m_pairs[index];
    YankFocusForSliderPair(sender, pair.field);
    const measure value = readFrom(pair, sender);
    if (value == kNoMeasure || !document())
        return;
    keepIndentsPossible(index, value);
    measure stored = value;
    if (index == kLineHeight) {
        int mode = m_lineHeightOption->checkedId();
        // StoredHeight gets the mode by pointer and may change it, so the buttons are set from it
        // afterwards.
        stored = StoredHeight(value, &mode);
        ShowChoice(m_lineHeightOption, mode);
    }
    else if (index == kMultiple && value == kSingleSpacing)
        stored = 0;
    document()->applyParagraphFormat(pane(), QLatin1String(pair.key), stored);
    show(pair, value);
    if (!IsIndent(index))
        return;
    // The check is queued rather than run at once, so a drag can pass through values that leave no
    // room. The key tells enforceLimits which indent to reset.
    platform::Center().enqueueNotification(kEnforceIndentLimits, static_cast<LBDocument *>(document()),
                                           {{QStringLiteral("prop"), QLatin1String(pair.key)}});
    announceChange(kIndentsNotification);
}

void NBFormatParaSpacingVC::setHeightMode(int mode)
{
    if (!document())
        return;
    const measure height = measureValue(m_pairs[kLineHeight].field);
    measure stored = 0;
    // An exact height is stored negative and a minimum height positive, so exactly 18 points is
    // -228,600. Any other mode stores 0. An exact height needs a number, so a blank or zero field
    // becomes 18 points.
    if (mode == kHeightExactly)
        stored = height == 0 || height == kNoMeasure ? -kDefaultLineHeight : -height;
    else if (mode == kHeightAtLeast)
        stored = height == 0 ? kDefaultLineHeight : height;
    document()->applyParagraphFormat(pane(), QStringLiteral("line_height"), stored);
    show(m_pairs[kLineHeight], stored == kNoMeasure ? stored : std::abs(stored));
}

void NBFormatParaSpacingVC::enforceLimits(const QString &key)
{
    // Forgotten before any early return, so an indent remembered in one drag cannot come back in a
    // later one.
    g_rememberedIndent = kNoMeasure;
    LumaretDoc *engine = document() ? document()->lumaretDoc() : nullptr;
    Pane *current = pane();
    if (!engine || !current)
        return;
    const measure left = measureValue(m_pairs[kLeftIndent].field);
    const measure right = measureValue(m_pairs[kRightIndent].field);
    const measure first = measureValue(m_pairs[kFirstIndent].field);
    // A blank indent has no single number to add up, so the check is skipped.
    if (left == kNoMeasure || right == kNoMeasure || first == kNoMeasure)
        return;
    // Only a positive first-line indent takes up room; a hanging one lies within the left indent.
    // Left 36, right 36 and first line -18 points add up to 72. The sum is made in 64 bits so that
    // large indents cannot overflow.
    const std::optional<QString> alert = IndentsLeavingNoRoom(engine, current, int64_t(left) + right + std::max(first, 0), kIndentLimitText);
    if (!alert)
        return;
    // The key arrives in a notification, so one that matches no indent pair resets nothing.
    const auto changed = std::find_if(m_pairs.begin(), m_pairs.end(),
                                      [&key](const Pair &pair) { return key == QLatin1String(pair.key); });
    if (changed == m_pairs.end() || !IsIndent(PairIndex(changed - m_pairs.begin())))
        return;
    applyShown(PairIndex(changed - m_pairs.begin()), 0);
    NBPropertyCache::sharedInstance().releaseProperties();
    alertLargeValue(*alert);
}

void NBFormatParaSpacingVC::unitsChanged(const platform::Notification &)
{
    // The multiple is a factor and not a length, so a change of unit leaves its field alone. Its
    // step of a tenth tells it apart.
    for (const Pair &pair : m_pairs) {
        if (pair.emuPerStep == kEmuPerPoint)
            RedrawMeasureField(pair.field);
    }
}
