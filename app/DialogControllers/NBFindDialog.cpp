/*
 * Collects search options in a modal sheet and turns them into an NBSearchController. The
 * preferences carry the data between the steps: the constructor fills the widgets from them, ok
 * writes the widgets back, and searchUsingDialog then builds the search from the preferences, not
 * from the widgets. searchWithString does the common part, so a search made by it alone gets
 * neither the date range nor the any-tag setting. haveSearchCriteria decides both whether OK is
 * enabled and whether an accepted dialog yields a search.
 */
#include "DialogControllers/NBFindDialog.h"

#include "Controllers/NBPrefController.h"
#include "Controllers/NBSearchController.h"
#include "DialogControllers/NBFindCodes.h"
#include "Model/NBTag.h"
#include "Model/NBTagManager.h"
#include "NotificationCenter.h"

#include "bwCalendar.h"
#include "bwDayIndex.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int64_t kSecondsPerWeek = 604800;

// Goes through the start of the day, so the stored index depends on the date alone and not on a
// time of day.
DayIndex DayOfDate(const QDate &date)
{
    return DayIndexForDate(date.startOfDay());
}

} // namespace

std::unique_ptr<NBSearchController> NBFindDialog::searchWithString(const QString &string)
{
    const NBPrefController &preferences = NBPrefController::sharedInstance();
    auto search = std::make_unique<NBSearchController>();
    search->setString(string);
    search->setWholeWords(preferences.wholeWords());
    search->setIgnoreCase(preferences.ignoreCase());
    search->setSearchScope(preferences.searchScope());
    search->setDefaultSort(preferences.searchSort());
    search->setTagGuid(preferences.searchTagGuid());
    return search;
}

// Returns null when the dialog was cancelled and also when it was accepted without a criterion, so
// callers have to test the result.
std::unique_ptr<NBSearchController> NBFindDialog::searchUsingDialog(QWidget *parent)
{
    NBFindDialog dialog(NBPrefController::sharedInstance(), NBTagManager::sharedInstance());
    // The flag has to be passed again: setParent with a parent alone resets the window flags and
    // would embed the dialog in the parent as a plain child.
    if (parent)
        dialog.setParent(parent, Qt::Dialog);
    if (dialog.exec() != QDialog::Accepted || !dialog.haveSearchCriteria())
        return nullptr;
    const NBPrefController &preferences = NBPrefController::sharedInstance();
    std::unique_ptr<NBSearchController> search = searchWithString(preferences.searchString());
    search->setSearchTags(preferences.searchTags());
    search->setUseModDate(preferences.searchUseModDate());
    // A start of 0 means no range. ok stores both days or two zeros, so testing the start is
    // enough.
    if (preferences.searchStartDate() != 0) {
        search->setUseDates(true);
        search->setStartDate(DateForDayIndex(preferences.searchStartDate()));
        search->setEndDate(DateForDayIndex(preferences.searchEndDate()));
    }
    return search;
}

NBFindDialog::NBFindDialog(NBPrefController &preferences, NBTagManager &tags)
    : NBSheetDialog(QStringLiteral("HelpSearch"), QStringLiteral("Find With Options")),
      m_preferences(preferences),
      m_tags(tags),
      m_findField(new QLineEdit(this)),
      m_codeButton(new QToolButton(this)),
      m_scopePopup(new QComboBox(this)),
      m_tagPopup(new QComboBox(this)),
      m_useDatesButton(new QCheckBox(QStringLiteral("Pages dated from"), this)),
      m_startDateField(new QDateEdit(this)),
      m_endDateField(new QDateEdit(this)),
      m_useModDateButton(new QCheckBox(QStringLiteral("Use the date last changed"), this)),
      m_searchTagsButton(new QCheckBox(QStringLiteral("Any tag"), this)),
      m_wholeWordsButton(new QCheckBox(QStringLiteral("Whole words"), this)),
      m_ignoreCaseButton(new QCheckBox(QStringLiteral("Ignore case"), this))
{
    setWindowTitle(QStringLiteral("Find With Options"));
    EnsureCalendar();

    m_codeButton->setText(QStringLiteral("Insert"));
    // The menu belongs to the button and so goes with the dialog, which keeps the captured pointer
    // valid for as long as an item can be chosen.
    m_codeButton->setMenu(MakeFindCodeMenu(m_codeButton, [this](int tag) { insertCode(tag); }));
    m_codeButton->setPopupMode(QToolButton::InstantPopup);
    m_findField->setText(preferences.searchString());

    for (const char *scope : {"All open notebooks", "This notebook", "This section", "This page"})
        m_scopePopup->addItem(QString::fromLatin1(scope));
    // The row number is itself the stored scope, so the order of the items above must not change.
    // A stored value outside the rows is pulled in: 7 selects row 3, -1 row 0.
    m_scopePopup->setCurrentIndex(std::clamp(preferences.searchScope(), 0, 3));

    // The end 0 is now; a start 0 is no range, shown as the week before the end.
    const QDateTime end = preferences.searchEndDate() != 0 ? DateForDayIndex(preferences.searchEndDate())
                                                           : QDateTime::currentDateTime();
    // The date fields are filled even without a range, so ticking the box starts from a usable
    // week: an end of 15 June at noon shows a start of 8 June.
    const bool useDates = preferences.searchStartDate() != 0;
    const QDateTime start = useDates ? DateForDayIndex(preferences.searchStartDate()) : end.addSecs(-kSecondsPerWeek);
    m_startDateField->setDate(start.date());
    m_endDateField->setDate(end.date());
    m_useDatesButton->setChecked(useDates);
    m_useModDateButton->setChecked(preferences.searchUseModDate());
    m_searchTagsButton->setChecked(preferences.searchTags());
    m_wholeWordsButton->setChecked(preferences.wholeWords());
    m_ignoreCaseButton->setChecked(preferences.ignoreCase());

    // Item data: the tag's index among the ordered tags; -1 no tag.
    m_tagPopup->addItem(QStringLiteral("No tag"), -1);
    const std::vector<std::shared_ptr<NBTag>> &ordered = tags.orderedTags();
    // Row 0 is "No tag" and stays chosen when the stored GUID matches none of the tags, for
    // instance after the tag was deleted.
    int chosen = 0;
    for (size_t index = 0; index < ordered.size(); ++index) {
        const NBTag &tag = *ordered[index];
        m_tagPopup->addItem(QIcon(QPixmap::fromImage(tags.imageForIndex(tag.imageIndex(), true))), tag.name(),
                            int(index));
        // The rows are one ahead of the tag indexes: the tag at index 2 sits in row 3. The empty
        // test keeps "no tag stored" from matching a tag whose GUID is empty.
        if (!preferences.searchTagGuid().isEmpty() && tag.guid() == preferences.searchTagGuid())
            chosen = int(index) + 1;
    }
    m_tagPopup->setCurrentIndex(chosen);

    auto *findRow = new QHBoxLayout;
    findRow->addWidget(m_findField, 1);
    findRow->addWidget(m_codeButton);
    auto *dateRow = new QHBoxLayout;
    dateRow->addWidget(m_useDatesButton);
    dateRow->addWidget(m_startDateField);
    dateRow->addWidget(new QLabel(QStringLiteral("to"), this));
    dateRow->addWidget(m_endDateField);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Find:"), findRow);
    form->addRow(QStringLiteral("In:"), m_scopePopup);
    form->addRow(QString(), dateRow);
    form->addRow(QString(), m_useModDateButton);
    form->addRow(QStringLiteral("Tag:"), m_tagPopup);
    form->addRow(QString(), m_searchTagsButton);
    form->addRow(QString(), m_wholeWordsButton);
    form->addRow(QString(), m_ignoreCaseButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttonBox());

    // Return asks for the search, also while OK waits for a criterion.
    okButton()->setDefault(true);
    m_findField->setFocus(Qt::OtherFocusReason);
    m_findField->selectAll();
    // Connected only after the widgets are filled, so one enableOK at the end sets the first
    // state. The changed-date, whole-words and ignore-case boxes are left out because they only
    // refine a search and are no criterion by themselves.
    connect(m_findField, &QLineEdit::textChanged, this, &NBFindDialog::enableOK);
    connect(m_useDatesButton, &QCheckBox::toggled, this, &NBFindDialog::enableOK);
    connect(m_searchTagsButton, &QCheckBox::toggled, this, &NBFindDialog::enableOK);
    connect(m_tagPopup, &QComboBox::currentIndexChanged, this, &NBFindDialog::enableOK);
    enableOK();
}

void NBFindDialog::insertCode(int tag)
{
    const QString code = FindCode(tag);
    if (code.isEmpty())
        return;
    // With this focus reason the field keeps its selection, which insert then replaces. A focus
    // gained by Tab would select everything first, and the insert would wipe the text.
    if (!m_findField->hasFocus())
        m_findField->setFocus(Qt::OtherFocusReason);
    if (tag >= kFirstWholeFindCode)
        m_findField->setText(code);
    else
        m_findField->insert(code);
    enableOK();
}

bool NBFindDialog::haveSearchCriteria() const
{
    // The popup's data is -1 for "No tag", so 0 already counts as a real tag.
    return !m_findField->text().isEmpty() || m_useDatesButton->isChecked() || m_searchTagsButton->isChecked() ||
           m_tagPopup->currentData().toInt() >= 0;
}

void NBFindDialog::enableOK()
{
    okButton()->setEnabled(haveSearchCriteria());
}

// Everything is stored before accept, because searchUsingDialog reads the preferences as soon as
// exec returns.
void NBFindDialog::ok()
{
    m_preferences.setSearchString(m_findField->text());
    m_preferences.setSearchScope(m_scopePopup->currentIndex());
    m_preferences.setSearchUseModDate(m_useModDateButton->isChecked());
    m_preferences.setSearchTags(m_searchTagsButton->isChecked());
    m_preferences.setWholeWords(m_wholeWordsButton->isChecked());
    m_preferences.setIgnoreCase(m_ignoreCaseButton->isChecked());
    const bool useDates = m_useDatesButton->isChecked();
    // An unticked box stores 0 for both days, which the constructor and searchUsingDialog read as
    // no range; the dates left in the fields are not remembered.
    m_preferences.setSearchStartDate(useDates ? DayOfDate(m_startDateField->date()) : 0);
    m_preferences.setSearchEndDate(useDates ? DayOfDate(m_endDateField->date()) : 0);
    const int tagIndex = m_tagPopup->currentData().toInt();
    const std::vector<std::shared_ptr<NBTag>> &ordered = m_tags.orderedTags();
    // The tags are fetched anew, so the index from the popup is checked against the list's present
    // size; one out of range stores no tag.
    m_preferences.setSearchTagGuid(tagIndex >= 0 && size_t(tagIndex) < ordered.size() ? ordered[size_t(tagIndex)]->guid()
                                                                                      : QString());
    accept();
    // Posted once all values are stored, so an observer that reads the preferences again gets the
    // complete set. The Find on Page panel listens for this name and refreshes its fields.
    platform::Center().postNotification(QStringLiteral("hfquilo.updateSearch"));
}
