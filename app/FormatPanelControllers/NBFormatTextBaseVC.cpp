/*
 * Gives the text panels their link to the document and the helpers they share. Property values
 * arrive as a dictionary, pass through the converters into the controls, and go back as user input
 * turned into stored measures. A key missing from the dictionary means a mixed selection, so each
 * converter and display helper here has its own way of showing "no value".
 */
#include "FormatPanelControllers/NBFormatTextBaseVC.h"

#include "BWMeasureFormatter.h"
#include "DialogControllers/NBFileStatusDialog.h"
#include "FormatPanelControllers/NBSlider.h"
#include "Model/NBLumaretDocument.h"
#include "Model/NBPage.h"
#include "bwMeasureFormat.h"
#include "layout/draftLayout.h"
#include "panes/paneRecords.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QRadioButton>

#include <QCheckBox>
#include <QLineEdit>
#include <QWidget>
#include <QSignalBlocker>

#include <algorithm>

bool NBFormatTextBaseVC::fileStatusShowing() const
{
    return NBFileStatusDialog::workInProgress();
}

LBDocument *NBFormatTextBaseVC::formatDocument()
{
    return document();
}

void NBFormatTextBaseVC::awakeFromNib()
{
    if (QWidget *shown = view())
        shown->resize(shown->width(), shown->sizeHint().height());
    NBFormatBaseVC::awakeFromNib();
}

Pane *NBFormatTextBaseVC::pane() const
{
    return document() ? CurrentPane(document()->lumaretDoc()) : nullptr;
}

std::optional<QVariantMap> NBFormatTextBaseVC::listPropertiesForNotice(const platform::Notification *notice) const
{
    if (!page() || !page()->section())
        return std::nullopt;
    return propertiesForNotice(&NBPropertyCache::listProperties, notice);
}

QLineEdit *NBFormatTextBaseVC::newMeasureField(QWidget *parent, int32_t unit, bool scalar)
{
    auto *field = new QLineEdit(parent);
    auto *formatter = new BWMeasureFormatter(field);
    formatter->setPreferredUnit(unit);
    formatter->setScalar(scalar);
    formatter->setShowUnits(true);
    field->setValidator(formatter);
    field->setFixedWidth(72);
    return field;
}

NBSlider *NBFormatTextBaseVC::newSlider(QWidget *parent, int minimumPoints, int maximumPoints, QLineEdit *pairedField)
{
    auto *slider = new NBSlider(Qt::Horizontal, parent);
    slider->setRange(minimumPoints, maximumPoints);
    // The slider asks this panel, through NBSliderWindow, whether file work is running and which
    // document its drags change.
    slider->setSliderWindow(this);
    // The slider counts points and the field holds EMU, so the limits are scaled: 36 points become
    // 457200.
    if (pairedField)
        limitField(pairedField, measure(minimumPoints) * kEmuPerPoint, measure(maximumPoints) * kEmuPerPoint);
    return slider;
}

void NBFormatTextBaseVC::limitField(QLineEdit *field, measure minimum, measure maximum)
{
    // QLineEdit hands out its validator as const, hence the cast. A field with no validator, or
    // one of another class, is left without limits.
    if (auto *formatter = qobject_cast<BWMeasureFormatter *>(const_cast<QValidator *>(field->validator()))) {
        formatter->setMinimum(minimum);
        formatter->setMaximum(maximum);
    }
}

void ShowFlag(QCheckBox *box, const QVariant &flag)
{
    // Tristate stays on only for a mixed flag, so that clicks on a box with a known flag go
    // straight between on and off.
    box->setTristate(!flag.isValid());
    box->setCheckState(!flag.isValid() ? Qt::PartiallyChecked : flag.toBool() ? Qt::Checked : Qt::Unchecked);
}

// Qt steps a tristate box from mixed to on by itself; a two-state box that
// was shown mixed is on after a click as well.
bool FlagAfterClick(QCheckBox *box)
{
    if (box->checkState() == Qt::PartiallyChecked)
        box->setCheckState(Qt::Checked);
    // Left tristate, the box would step from off to mixed on a later click.
    box->setTristate(false);
    return box->checkState() == Qt::Checked;
}

void ShowPairQuietly(QLineEdit *field, QWidget *pair, measure value)
{
    const QSignalBlocker quiet(pair);
    ShowMeasurePair(field, pair, value);
}

Kolor KolorOfProperty(const QVariant &value)
{
    return value.isValid() ? Kolor(value.toUInt()) : kNoKolor;
}

measure MeasureOfProperty(const QVariant &value)
{
    return value.isValid() ? measure(value.toInt()) : kNoMeasure;
}

void ShowChoice(QButtonGroup *group, int id)
{
    // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted while the
    // buttons are set and restored afterwards.
    group->setExclusive(false);
    for (QAbstractButton *button : group->buttons())
        button->setChecked(group->id(button) == id);
    group->setExclusive(true);
}

QButtonGroup *NewHeightModeGroup(QWidget *view, QBoxLayout *layout)
{
    auto *modes = new QHBoxLayout;
    auto *group = new QButtonGroup(view);
    static const char *const kModeTitles[] = {"Automatic", "At least", "Exactly"};
    // The mode is both the index of the title and the button's id, so the titles must stay in the
    // order of HeightMode.
    for (int mode = kHeightAutomatic; mode <= kHeightExactly; ++mode) {
        auto *cell = new QRadioButton(QObject::tr(kModeTitles[mode]), view);
        group->addButton(cell, mode);
        modes->addWidget(cell);
    }
    layout->addLayout(modes);
    return group;
}

int HeightModeOf(measure stored)
{
    // The sign carries the mode: 254000 shows as at least, -254000 as exactly, 0 as automatic.
    return stored == 0 ? kHeightAutomatic : stored < 0 ? kHeightExactly : kHeightAtLeast;
}

measure StoredHeight(measure height, int *mode)
{
    if (height == 0) {
        *mode = kHeightAutomatic;
        return 0;
    }
    // The height comes in as a magnitude and gets its sign here: 152400 is stored as -152400 under
    // exactly, and as 152400 under at least, automatic or no mode. HeightModeOf reads the same
    // mode back.
    if (*mode == kHeightExactly)
        return -height;
    *mode = kHeightAtLeast;
    return height;
}

std::optional<QString> IndentsLeavingNoRoom(LumaretDoc *document, Pane *pane, int64_t total, const QString &text)
{
    constexpr measure kRoomForText = 457200;  // half an inch
    // With a text width of 5486400 the room is 5029200: a total of 5029200 passes and 5029201 gets
    // the message. A total of 0 passes even in a pane narrower than half an inch.
    const int64_t room = int64_t(DraftWidth(document, pane)) - kRoomForText;
    if (total == 0 || total <= room)
        return std::nullopt;
    // The sums are 64 bits wide, so they are clamped before being narrowed to a measure; this
    // affects only the text shown.
    const auto shown = [](int64_t value) {
        return FormatMeasureCore(measure(std::clamp<int64_t>(value, -kLargestMeasure, kLargestMeasure)), 0, false, true,
                                 kUnitCurrent);
    };
    return text.arg(shown(total), shown(room));
}
