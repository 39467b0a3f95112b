#pragma once

#include "FormatPanelControllers/NBFormatTextBaseVC.h"
#include "document/LumaretDoc.h"

class NBColorWell;
class QCheckBox;
class QLineEdit;
class QSpinBox;

// The size of the table at the selection (its rows and columns), its title
// row and its stripes.
class NBFormatTableDimensionVC : public NBFormatTextBaseVC
{
    Q_OBJECT

public:
    using NBFormatTextBaseVC::NBFormatTextBaseVC;

    void selectionChanged(const platform::Notification *notice) override;
    // Columns added or removed as one undo step, all then equally wide; the
    // selection stays in the table. A count below 1 changes nothing.
    void setColumnCount(int count);
    // Rows added or removed at the end; a count below 1 changes nothing.
    void setRowCount(int count);
    void setTitleRow();
    void toggleStripe();

    QLineEdit *columnField() const { return m_columnField; }
    QSpinBox *columnStepper() const { return m_columnStepper; }
    QLineEdit *rowField() const { return m_rowField; }
    QCheckBox *titleRowButton() const { return m_titleRowButton; }
    QCheckBox *stripeButton() const { return m_stripeButton; }
    NBColorWell *stripeColorSwatch() const { return m_stripeColorSwatch; }

    static constexpr Kolor kStripeKolor{0x64FAF6F3u};

protected:
    QWidget *loadView() override;
    void awakeFromNib() override;

private:
    // A count typed in a field; the caret stays in the table.
    void countTyped(QLineEdit *field, void (NBFormatTableDimensionVC::*change)(int));
    void setStripeColor();

    QLineEdit *m_rowField = nullptr;
    QSpinBox *m_rowStepper = nullptr;
    QLineEdit *m_columnField = nullptr;
    QSpinBox *m_columnStepper = nullptr;
    QCheckBox *m_titleRowButton = nullptr;
    QCheckBox *m_stripeButton = nullptr;
    NBColorWell *m_stripeColorSwatch = nullptr;
};

// The table undo step of the panels: opened over the table at the pane's
// selection, the panel's own changes then recorded in it, closed when the
// object goes.
class NBTableFormatStep
{
public:
    NBTableFormatStep(LBDocument &document, Pane *pane);
    ~NBTableFormatStep();
    NBTableFormatStep(const NBTableFormatStep &) = delete;
    NBTableFormatStep &operator=(const NBTableFormatStep &) = delete;
    const DocRange &tableRange() const { return m_range; }

private:
    LBDocument &m_document;
    DocRange m_range;
};

// The border kinds of a table.
enum NBTableBorderKind : int32_t { kTableBorderNone = 0, kTableBorderPlain = 8, kTableBorderWithTitle = 14 };

// Announced by the panels after a change of a table's layout; every table
// panel of the document refreshes.
inline constexpr char kTableChangeNotification[] = "lmb.tableChange";
void ObserveTableChanges(NBFormatBaseVC *panel, NBLumaretDocument *document);

// The table knot's range at the cp; an empty range at the cp in no table.
DocRange TableRangeAt(LumaretDoc *document, int32_t cp);
// Tells the note's window to select the range of the note's text.
void PostSelectText(NBLumaretDocument *document, const DocRange &range);
