#pragma once

#include "FormatPanelControllers/NBFormatBaseVC.h"
#include "FormatPanelControllers/NBSlider.h"
#include "document/LumaretDoc.h"
#include "bwKolor.h"
#include "bwMeasure.h"

#include <QVariant>

#include <optional>

class NBSlider;
class QAbstractButton;
class QBoxLayout;
class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QWidget;

// The base of the panels that edit the selected text of a note: they act on
// the document's current pane, and their sliders make one change of the
// document per drag.
class NBFormatTextBaseVC : public NBFormatBaseVC, public NBSliderWindow
{
    Q_OBJECT

public:
    using NBFormatBaseVC::NBFormatBaseVC;

    // NBSliderWindow: sliders take no press while long file work runs.
    bool fileStatusShowing() const override;
    LBDocument *formatDocument() override;

protected:
    // The view takes the height its controls need: the property view gives
    // each panel the height its view has.
    void awakeFromNib() override;
    // The document's current pane; none without a document or pane.
    Pane *pane() const;
    // The list properties at the selection, for a page that lies in a
    // section; none otherwise (the controls then keep their state).
    std::optional<QVariantMap> listPropertiesForNotice(const platform::Notification *notice) const;

    // A field of measures in the unit (kUnitCurrent: the user's), as a
    // scalar number when asked.
    static QLineEdit *newMeasureField(QWidget *parent, int32_t unit = kUnitCurrent, bool scalar = false);
    // A horizontal slider over whole points that sends the action for every
    // value the user gives it; the field's formatter takes its limits from it.
    NBSlider *newSlider(QWidget *parent, int minimumPoints, int maximumPoints, QLineEdit *pairedField);
    // Limits what the field takes.
    static void limitField(QLineEdit *field, measure minimum, measure maximum);
};

// A check box showing a flag of a property dictionary: on, off, or mixed when
// the key is absent.
void ShowFlag(QCheckBox *box, const QVariant &flag);
// A check box's flag after a click: a mixed box turns on.
bool FlagAfterClick(QCheckBox *box);
// Shows the measure in the field and its slider without the slider sending
// its action.
void ShowPairQuietly(QLineEdit *field, QWidget *pair, measure value);
// The Kolor a dictionary holds for a key; kNoKolor when absent.
Kolor KolorOfProperty(const QVariant &value);
// A measure a dictionary holds; kNoMeasure when absent.
measure MeasureOfProperty(const QVariant &value);
// Shows the button of the id as the group's choice; none (-1) for a mixed
// value, which a group that allows no empty choice could not show.
void ShowChoice(QButtonGroup *group, int id);

// Line and row heights: 0 automatic, positive at least, negative exactly.
enum HeightMode { kHeightAutomatic = 0, kHeightAtLeast = 1, kHeightExactly = 2 };
// The three modes as radio buttons in a row added to the layout.
QButtonGroup *NewHeightModeGroup(QWidget *view, QBoxLayout *layout);
// The mode a stored height shows.
int HeightModeOf(measure stored);
// The height stored for a value given while the mode (none: -1) is chosen;
// the mode becomes the one the value shows (an automatic mode given a
// value is "at least").
measure StoredHeight(measure height, int *mode);

// What the user is told when indents of the total leave less than half an
// inch of the pane's text width; none while they leave room. The text names
// the total and the room, in the user's unit, as "%1" and "%2".
std::optional<QString> IndentsLeavingNoRoom(LumaretDoc *document, Pane *pane, int64_t total, const QString &text);
