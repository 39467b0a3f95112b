/*
 * Lets the user choose which of weekday, date and time go into inserted text, and in which form.
 * The constructor fills three columns of radio buttons from the stored options, using each
 * format's code as its button id, so ok() can read the ids straight back into the options. The
 * stored preferences are the link to the text: ok() writes them, and dateString() works without a
 * dialog by calling CurrentDateText().
 */
#include "DialogControllers/NBDateDialog.h"

#include "Controllers/NBPrefController.h"
#include "Model/NBDateText.h"
#include "knots/variable.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The moment the format samples show: 25 December 2017, 13:05:09.
constexpr DayIndex kSampleDay = 20171225;
// Seconds since midnight: 46800 + 300 + 9 = 47109.
constexpr uint32_t kSampleTime = 13 * 3600 + 5 * 60 + 9;
// The codes run from 0 to one below the count. A code is both the formatter's argument and the
// button's id, so a count must not exceed the codes the formatter handles.
constexpr int kDateFormatCount = 8;
constexpr int kTimeFormatCount = 7;

// A column of choices titled by its check box; the button of the code
// stored is chosen (the first when none is).
QButtonGroup *AddFormatColumn(QWidget *dialog, QGridLayout *grid, int column, QCheckBox *useButton,
                              const QStringList &samples, int32_t chosen)
{
    auto *box = new QGroupBox(dialog);
    auto *rows = new QVBoxLayout(box);
    auto *group = new QButtonGroup(dialog);
    for (int code = 0; code < samples.size(); ++code) {
        auto *button = new QRadioButton(samples[code], box);
        group->addButton(button, code);
        rows->addWidget(button);
    }
    rows->addStretch(1);
    // A stored code without a button falls back to the first: code 9 among 8 samples chooses 0.
    // The samples must not be empty, since button 0 is then used without a check.
    QAbstractButton *button = group->button(chosen);
    (button ? button : group->button(0))->setChecked(true);
    grid->addWidget(useButton, 0, column);
    grid->addWidget(box, 1, column);
    return group;
}

} // namespace

NBDateDialog *NBDateDialog::getDateOptions(const QObject *target, Finished finished, uint32_t context)
{
    auto *dialog = new NBDateDialog(NBPrefController::sharedInstance());
    dialog->runSheet(currentHostWindow(), target, std::move(finished), context);
    return dialog;
}

std::optional<QString> NBDateDialog::dateString()
{
    return CurrentDateText();
}

NBDateDialog::NBDateDialog(NBPrefController &preferences)
    : NBSheetDialog(QStringLiteral("HelpDate"), QStringLiteral("Insert Date and Time")),
      m_preferences(preferences),
      m_useDayButton(new QCheckBox(QStringLiteral("Day of the week"), this)),
      m_useDateButton(new QCheckBox(QStringLiteral("Date"), this)),
      m_useTimeButton(new QCheckBox(QStringLiteral("Time"), this)),
      m_shortYearButton(new QCheckBox(QStringLiteral("Two-digit year"), this)),
      m_upperMeridiemButton(new QCheckBox(QStringLiteral("AM/PM in capitals"), this))
{
    setWindowTitle(QStringLiteral("Insert Date and Time"));
    const DateTextOptions &options = preferences.dateTextOptions();
    QStringList dates;
    // The samples are made once, here, so ticking the two-digit year or capitals box later doesn't
    // change them.
    for (int code = 0; code < kDateFormatCount; ++code)
        dates << FormatLumaretDate(kSampleDay, uint32_t(code), false);
    QStringList times;
    for (int code = 0; code < kTimeFormatCount; ++code)
        times << FormatLumaretTime(kSampleTime, uint32_t(code), false);

    auto *grid = new QGridLayout;
    // The weekday has two forms, so any stored code other than 0 chooses the short one; a stored 5
    // shows "Mon" and is saved as 1 on OK.
    m_dayMatrix = AddFormatColumn(this, grid, 0, m_useDayButton, {QStringLiteral("Monday"), QStringLiteral("Mon")},
                                  options.dayFormat == 0 ? 0 : 1);
    m_dateMatrix = AddFormatColumn(this, grid, 1, m_useDateButton, dates, options.dateFormat);
    m_timeMatrix = AddFormatColumn(this, grid, 2, m_useTimeButton, times, options.timeFormat);
    grid->addWidget(m_shortYearButton, 2, 1);
    grid->addWidget(m_upperMeridiemButton, 2, 2);
    m_useDayButton->setChecked(options.insertDay);
    m_useDateButton->setChecked(options.insertDate);
    m_useTimeButton->setChecked(options.insertTime);
    m_shortYearButton->setChecked(options.shortYear);
    m_upperMeridiemButton->setChecked(options.upperTime);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttonBox());
}

// Builds a fresh set of options and stores it whole. The format of a part that is switched off is
// stored too, so it is still chosen when the sheet opens next. Every column starts with a button
// checked and its group is exclusive, so checkedId() gives a real code. Storing comes before
// accept(), so code that runs on acceptance can already use the new choices.
void NBDateDialog::ok()
{
    DateTextOptions options;
    options.insertDay = m_useDayButton->isChecked();
    options.dayFormat = m_dayMatrix->checkedId();
    options.insertDate = m_useDateButton->isChecked();
    options.dateFormat = m_dateMatrix->checkedId();
    options.shortYear = m_shortYearButton->isChecked();
    options.insertTime = m_useTimeButton->isChecked();
    options.timeFormat = m_timeMatrix->checkedId();
    options.upperTime = m_upperMeridiemButton->isChecked();
    m_preferences.setDateTextOptions(options);
    accept();
}
