#pragma once

#include "DialogControllers/NBSheetDialog.h"

#include <optional>

class NBPrefController;
class QButtonGroup;
class QCheckBox;

// The insert-date sheet: whether the inserted text holds the weekday, the
// date and the time, and in which forms. OK stores the choices in the
// preferences (Cancel stores nothing); dateString() builds the text from them.
class NBDateDialog : public NBSheetDialog
{
    Q_OBJECT

public:
    using Finished = SheetFinished<NBDateDialog>;

    // Opens the sheet on the current window with the stored choices.
    static NBDateDialog *getDateOptions(const QObject *target, Finished finished, uint32_t context);
    // The text to insert now by the stored choices; none when all are off.
    static std::optional<QString> dateString();

    explicit NBDateDialog(NBPrefController &preferences);

    // One button a format, its id the format's code.
    QButtonGroup *dayMatrix() const { return m_dayMatrix; }
    QButtonGroup *dateMatrix() const { return m_dateMatrix; }
    QButtonGroup *timeMatrix() const { return m_timeMatrix; }
    QCheckBox *useDayButton() const { return m_useDayButton; }
    QCheckBox *useDateButton() const { return m_useDateButton; }
    QCheckBox *useTimeButton() const { return m_useTimeButton; }
    QCheckBox *shortYearButton() const { return m_shortYearButton; }
    QCheckBox *upperMeridiemButton() const { return m_upperMeridiemButton; }

    void ok() override;

private:
    NBPrefController &m_preferences;
    QButtonGroup *m_dayMatrix;
    QButtonGroup *m_dateMatrix;
    QButtonGroup *m_timeMatrix;
    QCheckBox *m_useDayButton;
    QCheckBox *m_useDateButton;
    QCheckBox *m_useTimeButton;
    QCheckBox *m_shortYearButton;
    QCheckBox *m_upperMeridiemButton;
};
