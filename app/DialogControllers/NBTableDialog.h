#pragma once

#include "DialogControllers/NBSheetDialog.h"

class QSpinBox;

// The sheet that asks for the size of a new table. It offers the size last
// confirmed in this run (3 by 3 at first). After OK, rowCount() is one more
// than the rows entered: the table builder counts the heading row of the
// table look and takes it off again when the look has none.
class NBTableDialog : public NBSheetDialog
{
    Q_OBJECT

public:
    using Finished = SheetFinished<NBTableDialog>;

    // Normalises the interface, then opens the sheet on the current window.
    static NBTableDialog *getTableSize(const QObject *target, Finished finished, uint32_t context);

    NBTableDialog();

    uint64_t rowCount() const { return m_rowCount; }
    uint64_t columnCount() const { return m_columnCount; }
    QSpinBox *rowField() const { return m_rowField; }
    QSpinBox *columnField() const { return m_columnField; }

    void ok() override;

private:
    QSpinBox *m_rowField;
    QSpinBox *m_columnField;
    uint64_t m_rowCount = 0;
    uint64_t m_columnCount = 0;
};
