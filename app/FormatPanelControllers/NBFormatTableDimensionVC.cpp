/*
 * Shows the row and column counts, the title row and the stripes of the table at the selection,
 * and applies changes made to them. A control calls its setter, which writes through
 * applyTableFormat under a property key and then drops the cached table properties; the count and
 * colour setters also call selectionChanged(nullptr) to read the new state back. Setters that make
 * several writes do so inside an NBTableFormatStep, whose scope ends before the cache is released.
 * PostSelectText and ObserveTableChanges also serve the column width panel.
 */
#include "FormatPanelControllers/NBFormatTableDimensionVC.h"

#include "Model/NBLumaretDocument.h"
#include "Model/NBNotebook.h"
#include "Model/NBTextNote.h"
#include "Model/NBTextUndo.h"
#include "NotificationCenter.h"
#include "Views/NBColorWell.h"
#include "edit/registeredRange.h"
#include "edit/undoRecord.h"
#include "knots/knot.h"
#include "panes/paneRecords.h"
#include "panes/select.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>

namespace {

constexpr int kMostCells = 63;
constexpr measure kWholeWidth = 100 * 12700;  // 100 %

// An invalid count shows as a dash. The stepper is then given 0, which its range of 1 to 63 turns
// into 1. Its signals are blocked meanwhile, because valueChanged is connected to the count
// setters and merely showing a table would otherwise change it.
void ShowCount(QLineEdit *field, QSpinBox *stepper, const QVariant &count)
{
    field->setText(count.isValid() ? QString::number(count.toInt()) : QStringLiteral("-"));
    const QSignalBlocker quiet(stepper);
    stepper->setValue(count.isValid() ? count.toInt() : 0);
}

} // namespace

DocRange TableRangeAt(LumaretDoc *document, int32_t cp)
{
    // The range starts out empty at the cp, so the result of the lookup can be ignored: callers
    // tell that there is a table by limitCp being greater than firstCp.
    DocRange range{document, cp, cp};
    CpIsWithinKnot(document, cp, kKnotTable, &range, false);
    return range;
}

void PostSelectText(NBLumaretDocument *document, const DocRange &range)
{
    NBTextNote *note = document ? document->note() : nullptr;
    auto *owner = note ? dynamic_cast<NBNotebook *>(note->notebook()) : nullptr;
    if (!owner || !owner->windowController())
        return;
    // The window controller is the sender, and the range goes out as start and length: cps 40 to
    // 52 are sent as 40 and 12. A note whose notebook has no window controller gets no
    // notification.
    platform::Center().postNotification(
        QStringLiteral("hfquilo.selectText"), owner->windowController(),
        {{QStringLiteral("text_note"), note->guid()},
         {QStringLiteral("range"), QVariantList{range.firstCp, range.limitCp - range.firstCp}}});
}

void ObserveTableChanges(NBFormatBaseVC *panel, NBLumaretDocument *document)
{
    if (!document)
        return;
    // The document is cast to LBDocument so that the sender is the same pointer the spacing panel
    // uses for its own notification. The handler holds a bare pointer to the panel, so the
    // registration must not outlive it.
    platform::Center().addObserver(panel, QString::fromLatin1(kTableChangeNotification), static_cast<LBDocument *>(document),
                                   [panel](const platform::Notification &notice) { panel->selectionChanged(&notice); });
}

// Opening the undo step also yields the table's range, which is kept because its first cp is how
// the table is found again at the end.
NBTableFormatStep::NBTableFormatStep(LBDocument &document, Pane *pane)
    : m_document(document), m_range(SetTableFormatUndo(document, pane))
{
}

NBTableFormatStep::~NBTableFormatStep()
{
    // Changes made during the step can alter the table's length, so the range is looked up anew.
    // Null is passed when no table is left at that cp. Undo suppression is lifted last, after the
    // commit.
    const DocRange table = TableRangeAt(m_document.lumaretDoc(), m_range.firstCp);
    CommitUndoForRange(table.limitCp > table.firstCp ? &table : nullptr);
    m_document.setSuppressUndo(false);
}

QWidget *NBFormatTableDimensionVC::loadView()
{
    auto *view = new QWidget;
    view->setToolTip(tr("Table Size"));
    auto *form = new QFormLayout(view);
    // The field and stepper are taken by reference to the member pointers, so the one lambda
    // creates both rows and fills in the members.
    const auto countRow = [&](const QString &title, QLineEdit *&field, QSpinBox *&stepper) {
        field = new QLineEdit(view);
        field->setFixedWidth(48);
        stepper = new QSpinBox(view);
        stepper->setRange(1, kMostCells);
        auto *row = new QHBoxLayout;
        row->addWidget(field);
        row->addWidget(stepper);
        row->addStretch(1);
        form->addRow(title, row);
    };
    countRow(tr("Rows:"), m_rowField, m_rowStepper);
    countRow(tr("Columns:"), m_columnField, m_columnStepper);
    m_titleRowButton = new QCheckBox(tr("Title row"), view);
    m_stripeButton = new QCheckBox(tr("Stripes"), view);
    m_stripeColorSwatch = new NBColorWell(kStripeKolor, view);
    auto *stripes = new QHBoxLayout;
    stripes->addWidget(m_stripeButton);
    stripes->addWidget(m_stripeColorSwatch);
    form->addRow(m_titleRowButton);
    form->addRow(stripes);

    // Connected only after setRange, which moves a new spin box from 0 to 1 and would otherwise
    // send that 1 to the setter as a count.
    connect(m_rowStepper, &QSpinBox::valueChanged, this, &NBFormatTableDimensionVC::setRowCount);
    connect(m_columnStepper, &QSpinBox::valueChanged, this, &NBFormatTableDimensionVC::setColumnCount);
    actOnEdit(m_rowField, [this] { countTyped(m_rowField, &NBFormatTableDimensionVC::setRowCount); });
    actOnEdit(m_columnField, [this] { countTyped(m_columnField, &NBFormatTableDimensionVC::setColumnCount); });
    // clicked comes from the user's click and not from setChecked, so selectionChanged can set the
    // boxes without starting a change.
    connect(m_titleRowButton, &QCheckBox::clicked, this, &NBFormatTableDimensionVC::setTitleRow);
    connect(m_stripeButton, &QCheckBox::clicked, this, &NBFormatTableDimensionVC::toggleStripe);
    connect(m_stripeColorSwatch, &NBColorWell::kolorChanged, this, &NBFormatTableDimensionVC::setStripeColor);
    return view;
}

void NBFormatTableDimensionVC::awakeFromNib()
{
    NBFormatTextBaseVC::awakeFromNib();
    m_stripeColorSwatch->setDocument(document());
    ObserveTableChanges(this, document());
}

void NBFormatTableDimensionVC::selectionChanged(const platform::Notification *notice)
{
    const std::optional<QVariantMap> properties = propertiesForNotice(&NBPropertyCache::tableProperties, notice);
    if (!properties)
        return;
    ShowCount(m_columnField, m_columnStepper, properties->value(QStringLiteral("t_#columns")));
    ShowCount(m_rowField, m_rowStepper, properties->value(QStringLiteral("#rows")));
    ShowFlag(m_titleRowButton, properties->value(QStringLiteral("title_row")));
    m_stripeButton->setChecked(properties->value(QStringLiteral("stripe")).toBool());
    m_stripeColorSwatch->setKolor(KolorOfProperty(properties->value(QStringLiteral("s_color"))));
}

void NBFormatTableDimensionVC::countTyped(QLineEdit *field, void (NBFormatTableDimensionVC::*change)(int))
{
    Pane *current = pane();
    if (!current)
        return;
    bool number = false;
    // Text that is no number, or a count such as 0, is replaced by the table's real count through
    // selectionChanged(nullptr), and the table stays as it is.
    const int count = field->text().trimmed().toInt(&number);
    if (!number || count < 1) {
        selectionChanged(nullptr);
        return;
    }
    (this->*change)(count);
    // The text takes the focus back with the selection the change left in
    // the table: with the whole table selected, the next key typed would
    // replace it.
    PostSelectText(document(), {document()->lumaretDoc(), current->selectState.firstCp, current->selectState.limitCp});
}

void NBFormatTableDimensionVC::setColumnCount(int count)
{
    const std::optional<QVariantMap> properties =
        NBPropertyCache::sharedInstance().tableProperties(document(), nullptr);
    Pane *current = pane();
    // An unchanged count returns here, before an undo step is opened for nothing.
    if (!properties || !current || count < 1 || count == properties->value(QStringLiteral("t_#columns")).toInt())
        return;
    LumaretDoc *engine = document()->lumaretDoc();
    {
        const NBTableFormatStep step(*document(), current);
        // An empty range at the start of the selection, registered while the columns change so
        // that it follows the text. It is read again below to decide where the selection goes.
        DocRange start{engine, current->selectState.firstCp, current->selectState.firstCp};
        DocRange table{};
        {
            const RegisteredRange tracked(&start, 0);
            document()->applyTableFormat(current, QStringLiteral("t_#columns"), count);
            // The table's limits are read again, since its length has changed. With a table from
            // 100 to 160, a start from 103 to 156 is kept and the selection ends at 158 at the
            // latest; a start of 102 leaves just a caret at 102.
            table = TableRangeAt(engine, step.tableRange().firstCp);
        }
        // The selection stays in the table's cells, past its opening kinks.
        if (start.firstCp > table.firstCp + 2 && start.firstCp < table.limitCp - 3)
            SelectCpsCore(engine, current, start.firstCp, std::min(current->selectState.limitCp, table.limitCp - 2), false,
                          false);
        else
            SelectCpsCore(engine, current, table.firstCp + 2, table.firstCp + 2, false, false);
        // Done with the selection back in the table and the step still open, so that it joins the
        // same undo step. Five columns give 20.0 times 12700, or 254000.
        document()->applyTableFormat(current, QStringLiteral("t_width"), measure(100.0 / count * 12700));
    }
    // The cached properties still describe the old table and must go before the panel reads them
    // again.
    NBPropertyCache::sharedInstance().releaseProperties();
    selectionChanged(nullptr);
}

void NBFormatTableDimensionVC::setRowCount(int count)
{
    const std::optional<QVariantMap> properties =
        NBPropertyCache::sharedInstance().tableProperties(document(), nullptr);
    if (!properties || count < 1 || count == properties->value(QStringLiteral("#rows")).toInt())
        return;
    // One write is enough here, so no NBTableFormatStep is needed to join several.
    document()->applyTableFormat(pane(), QStringLiteral("#rows"), count);
    NBPropertyCache::sharedInstance().releaseProperties();
    selectionChanged(nullptr);
}

void NBFormatTableDimensionVC::setTitleRow()
{
    const bool on = FlagAfterClick(m_titleRowButton);
    Pane *current = pane();
    if (!current)
        return;
    // Read before the step changes anything. A table with a border switches between kind 14 with a
    // title row and kind 8 without; one of kind 0 keeps no border.
    const std::optional<QVariantMap> border = document()->borderProperties(current, kDomainTable);
    {
        const NBTableFormatStep step(*document(), current);
        document()->applyTableFormat(current, QStringLiteral("title_row"), on);
        if (border && border->value(QStringLiteral("type")).toInt() != kTableBorderNone)
            document()->applyBorderFormat(current, QStringLiteral("type"), on ? kTableBorderWithTitle : kTableBorderPlain,
                                          kDomainTable);
    }
    NBPropertyCache::sharedInstance().releaseProperties();
}

void NBFormatTableDimensionVC::toggleStripe()
{
    const bool on = FlagAfterClick(m_stripeButton);
    Pane *current = pane();
    if (!current)
        return;
    // The colour goes with the flag: switching stripes off stores kNoKolor, and switching them on
    // again starts from kStripeKolor, not from a colour picked earlier.
    const Kolor stripe = on ? kStripeKolor : kNoKolor;
    {
        const NBTableFormatStep step(*document(), current);
        document()->applyTableFormat(current, QStringLiteral("stripe"), on);
        document()->applyTableFormat(current, QStringLiteral("s_color"), uint(stripe.value()));
    }
    m_stripeColorSwatch->setKolor(stripe);
    NBPropertyCache::sharedInstance().releaseProperties();
}

void NBFormatTableDimensionVC::setStripeColor()
{
    if (!document())
        return;
    document()->applyTableFormat(pane(), QStringLiteral("s_color"), uint(m_stripeColorSwatch->storedKolor().value()));
    NBPropertyCache::sharedInstance().releaseProperties();
    selectionChanged(nullptr);
}
