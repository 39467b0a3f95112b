/*
 * Offers the sort options as check boxes and sorts the active editor's text with them on OK. The
 * boxes start from the preferences and write each toggle straight back, so the preferences, not
 * the boxes, carry the choice to ok(), which turns them into option bits. A toggle therefore stays
 * set even when the sheet is dismissed without sorting.
 */
#include "DialogControllers/NBSortDialog.h"

#include "Controllers/NBPrefController.h"
#include "LBDocument.h"
#include "LBPaneEditor.h"
#include "panes/paneRecords.h"
#include "sort/sort.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace {

// A check box that shows and sets one of the preferences' sort options.
QCheckBox *OptionBox(QWidget *dialog, const QString &title, bool shown, std::function<void(bool)> set)
{
    auto *box = new QCheckBox(title, dialog);
    // The state is set before the signal is connected, so showing a preference doesn't write it
    // back.
    box->setChecked(shown);
    QObject::connect(box, &QCheckBox::toggled, dialog, std::move(set));
    return box;
}

} // namespace

NBSortDialog *NBSortDialog::runSheet(QWidget *window, LBDocument &document)
{
    auto *dialog = new NBSortDialog(document, NBPrefController::sharedInstance());
    dialog->NBSheetDialog::runSheet(window, nullptr, [](bool) {});
    return dialog;
}

NBSortDialog::NBSortDialog(LBDocument &document, NBPrefController &preferences)
    : NBSheetDialog(QStringLiteral("HelpSort"), QStringLiteral("Sort")),
      m_document(document),
      m_preferences(preferences)
{
    setWindowTitle(QStringLiteral("Sort"));
    NBPrefController *prefs = &preferences;
    Pane *pane = document.activeEditor().pane();
    DocRange range{};
    const int32_t kind = GetSortRange(document.lumaretDoc(), pane, &range);
    // With a bare caret there is no selection to sort, so the whole-text option is turned on. This
    // must come before the boxes are made, since the first one reads that preference; the change
    // outlasts the sheet.
    if (pane && pane->selectState.firstCp == pane->selectState.limitCp)
        preferences.setSortWholeDoc(true);
    const QString whole = kind == kSortList    ? QStringLiteral("Sort entire list")
                          : kind == kSortTable ? QStringLiteral("Sort entire table")
                                               : QStringLiteral("Sort entire note");
    m_wholeThingButton =
        OptionBox(this, whole, preferences.sortWholeDoc(), [prefs](bool on) { prefs->setSortWholeDoc(on); });
    m_reverseButton = OptionBox(this, QStringLiteral("Reverse order"), preferences.sortReverse(),
                                [prefs](bool on) { prefs->setSortReverse(on); });
    m_numericButton = OptionBox(this, QStringLiteral("Sort numerically"), preferences.sortNumerically(),
                                [prefs](bool on) { prefs->setSortNumerically(on); });
    m_stopListButton = OptionBox(this, QStringLiteral("Use stop list"), preferences.useStopList(),
                                 [prefs](bool on) { prefs->setUseStopList(on); });
    m_emptyCellButton = OptionBox(this, QStringLiteral("Empty cells last"), preferences.emptyCellsSink(),
                                  [prefs](bool on) { prefs->setEmptyCellsSink(on); });
    // Hiding the box leaves its preference as it was, and ok() passes that option on for lists and
    // notes too.
    m_emptyCellButton->setVisible(kind == kSortTable);

    auto *layout = new QVBoxLayout(this);
    for (QCheckBox *box : {m_wholeThingButton, m_reverseButton, m_numericButton, m_stopListButton, m_emptyCellButton})
        layout->addWidget(box);
    layout->addWidget(buttonBox());
}

// Closes the sheet first, then builds the mask from the preferences: with reverse and numeric on,
// options is kSortReverse | kSortNumerically.
void NBSortDialog::ok()
{
    accept();
    uint64_t options = 0;
    const std::pair<bool, uint64_t> flags[] = {
        {m_preferences.sortWholeDoc(), kSortWholeDoc},         {m_preferences.sortReverse(), kSortReverse},
        {m_preferences.useStopList(), kSortUseStopList},       {m_preferences.emptyCellsSink(), kSortEmptyCellsSink},
        {m_preferences.sortNumerically(), kSortNumerically},
    };
    for (const auto &[on, flag] : flags)
        options |= on ? flag : 0;
    m_document.activeEditor().sortWithOptions(options);
}
