#pragma once

#include "DialogControllers/NBSheetDialog.h"

#include <QDateTime>
#include <QPointer>

#include <memory>

class NBPage;
class NBPageView;
class QDateTimeEdit;

// The sheet that changes the date and time of the page a page view shows.
// OK (or Now, which takes the present moment) sets a changed date as one
// undo step and saves the page; an unchanged date records and saves
// nothing; Cancel and Escape change nothing.
class NBPageDateDialog : public NBSheetDialog
{
    Q_OBJECT

public:
    // Opens the sheet for the view's page on the view's window.
    static NBPageDateDialog *updateDate(NBPageView &view);

    explicit NBPageDateDialog(NBPageView &view);

    QDateTime date() const;
    void setDate(const QDateTime &date);
    QDateTimeEdit *datePicker() const { return m_datePicker; }

    void ok() override;
    void handleNow();

private:
    QPointer<NBPageView> m_hostView;
    std::weak_ptr<NBPage> m_page;
    QDateTimeEdit *m_datePicker;
};
