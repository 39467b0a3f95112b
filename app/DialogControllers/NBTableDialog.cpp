/*
 * Asks for the rows and columns of a new table and remembers the confirmed size for the next time
 * the sheet opens. Only ok() writes the remembered size and the two counts, so after a cancel the
 * counts are still 0.
 */
#include "DialogControllers/NBTableDialog.h"

#include "OtherSources/uiUtilities.h"
#include "properties/propertyRecords.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The size last confirmed in this run.
struct TableSize {
    int rows = 3;
    int columns = 3;
};
TableSize g_lastTableSize;

constexpr int kMostTableRows = 999;

} // namespace

NBTableDialog *NBTableDialog::getTableSize(const QObject *target, Finished finished, uint32_t context)
{
    NormalizeUIState(nullptr, true);
    auto *dialog = new NBTableDialog;
    dialog->runSheet(currentHostWindow(), target, std::move(finished), context);
    return dialog;
}

NBTableDialog::NBTableDialog()
    : NBSheetDialog(QStringLiteral("HelpTable"), QStringLiteral("Insert Table")),
      m_rowField(new QSpinBox(this)),
      m_columnField(new QSpinBox(this))
{
    setWindowTitle(QStringLiteral("Insert Table"));
    // Both fields start at 1, so a confirmed table has at least one row and one column.
    m_rowField->setRange(1, kMostTableRows);
    m_columnField->setRange(1, kMaxTableColumns);
    m_rowField->setValue(g_lastTableSize.rows);
    m_columnField->setValue(g_lastTableSize.columns);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Rows:"), m_rowField);
    form->addRow(QStringLiteral("Columns:"), m_columnField);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttonBox());
}

void NBTableDialog::ok()
{
    // The counts are filled in before accept(), so that whoever is told of the acceptance can read
    // them. Entering 3 rows and 4 columns gives a rowCount() of 4 and a columnCount() of 4.
    g_lastTableSize = {m_rowField->value(), m_columnField->value()};
    m_rowCount = uint64_t(g_lastTableSize.rows) + 1;
    m_columnCount = uint64_t(g_lastTableSize.columns);
    accept();
}
