/*
 * Sorts result records into titled groups and decides their order inside a group.
 * AddResultToCategory picks the rules for pages or for notes, finds or inserts the group at its
 * ordered place and appends the record there. The compare functions then order two records of one
 * group. Both look pages, notes and tags up again by the guids in the records, so current names
 * and times are used, and a page that is gone falls back on what its record holds. The groups must
 * stay in the order kept here, with the catch-all group last, because finding a group relies on
 * it.
 */
#include "Core/searchResults.h"

#include "Controllers/NBNotebookManager.h"
#include "Model/NBNote.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Model/NBTag.h"
#include "Model/NBTagManager.h"

#include "bwCalendar.h"
#include "bwLog.h"

#include <algorithm>

namespace {

const QString kGuid = QStringLiteral("guid");
const QString kTextNote = QStringLiteral("text_note");
const QString kExtract = QStringLiteral("extract");

// The section is passed back only to callers that ask for it; otherwise a local variable takes it.
// Without a manager the page is null, and callers treat that like a page that is gone.
std::shared_ptr<NBPage> PageOf(const NBFoundPage &record, NBSection **section = nullptr)
{
    NBNotebookManager *manager = NBNotebookManager::current();
    NBSection *ownSection = nullptr;
    NBNotebook *notebook = nullptr;
    if (!manager)
        return nullptr;
    return manager->findPage(record.value(kGuid).toString(), section ? section : &ownSection, &notebook);
}

std::shared_ptr<NBNote> NoteOf(const NBFoundPage &record)
{
    NBNotebookManager *manager = NBNotebookManager::current();
    NBNotebook *notebook = manager ? manager->notebookForGuid(record.value(QStringLiteral("notebook")).toString())
                                   : nullptr;
    if (!notebook)
        return nullptr;
    // An element that is not a note gives null, just as a missing notebook does.
    return std::dynamic_pointer_cast<NBNote>(notebook->elementForGuid(record.value(kTextNote).toString(), 0));
}

// The calendar day of a time, for comparing days.
QDate DayOf(uint64_t time)
{
    return QDateTime::fromSecsSinceEpoch(qint64(time)).toLocalTime().date();
}

// -1, 0 or 1 for a missing value placed after a present one; 0 when both are present.
int CompareMissing(bool aMissing, bool bMissing)
{
    return aMissing == bMissing ? 0 : aMissing ? 1 : -1;
}

// A later day first.
int CompareDays(const QDate &a, const QDate &b)
{
    return a == b ? 0 : a > b ? -1 : 1;
}

// Keeps categories without a date category in ascending order of their
// names, the catch-all group last.
NBResultCategory &NamedCategory(std::vector<NBResultCategory> &categories, const QString &name)
{
    // The list is searched up to the place where the name belongs: with groups A, C and Other, a
    // new B stops at C and goes in before it. The returned reference holds only until the list
    // next changes, since an insert can move the groups, so callers append to it at once.
    auto place = categories.begin();
    for (; place != categories.end(); ++place) {
        // The catch-all group is the one with a date category here. Stopping at it keeps it last,
        // even for names that sort after its title.
        if (place->dateCategory)
            break;
        if (place->name == name)
            return *place;
        if (place->name > name)
            break;
    }
    return *categories.insert(place, NBResultCategory{name, std::nullopt, {}});
}

// Keeps the groups in ascending order of their codes. With groups 0 and 4 present, a result for 2
// stops at 4 and its new group goes between them.
NBResultCategory &DateCategory(std::vector<NBResultCategory> &categories, int32_t category)
{
    auto place = categories.begin();
    for (; place != categories.end(); ++place) {
        // A group without a date category counts as -1 and so stays ahead of the dated ones.
        const int32_t here = place->dateCategory.value_or(-1);
        if (here == category)
            return *place;
        if (here > category)
            break;
    }
    return *categories.insert(place, NBResultCategory{DateCategoryName(category), category, {}});
}

// The group is recognized by its code and by being last, not by its title. The untitled flag
// therefore matters only when the group is made.
NBResultCategory &CatchAll(std::vector<NBResultCategory> &categories, bool untitled)
{
    if (!categories.empty() && categories.back().dateCategory == kDateOther)
        return categories.back();
    categories.push_back(NBResultCategory{untitled ? QStringLiteral("Untitled") : QStringLiteral("Other"), kDateOther, {}});
    return categories.back();
}

// The first letter or digit of the name, upper-cased; empty when it has none.
QString Initial(const QString &name)
{
    // "(2) plan" gives "2", and a name of punctuation alone gives nothing. A character stored as a
    // surrogate pair is passed over, since neither half counts as a letter or number.
    for (const QChar character : name) {
        if (character.isLetterOrNumber())
            return QString(character).toUpper();
    }
    return {};
}

// A missing time goes to the catch-all group. A time after the start of the search gets kDateOther
// from DateCategoryOf and so lands in that same group.
bool AddByDate(std::vector<NBResultCategory> &categories, const NBFoundPage &record, std::optional<uint64_t> time,
               const NBCategoryTimes &times)
{
    if (!time)
        CatchAll(categories, false).results.append(record);
    else
        DateCategory(categories, DateCategoryOf(int64_t(*time), times)).results.append(record);
    return true;
}

bool AddByInitial(std::vector<NBResultCategory> &categories, const NBFoundPage &record, const QString &name,
                  bool untitled)
{
    // A page called "Untitled" has no name of its own.
    const QString initial = untitled && name == QLatin1String("Untitled") ? QString() : Initial(name);
    if (initial.isEmpty())
        CatchAll(categories, untitled).results.append(record);
    else
        NamedCategory(categories, initial).results.append(record);
    return true;
}

bool AddPage(std::vector<NBResultCategory> &categories, const NBFoundPage &record, int32_t sort,
             const NBCategoryTimes &times)
{
    NBSection *section = nullptr;
    // The single group of kSortOther needs nothing from the page, so the lookup is spared.
    const std::shared_ptr<NBPage> page = sort == kSortOther ? nullptr : PageOf(record, &section);
    switch (sort) {
    case kSortByPageDate:
    case kSortByModDate:
        return AddByDate(categories, record,
                         page ? std::optional(sort == kSortByPageDate ? page->pageTime() : page->modificationTime())
                              : std::nullopt,
                         times);
    case kSortBySection: {
        // The section's current name is preferred and the recorded one serves when the page is
        // gone. Groups are told apart by name alone, so sections of the same name in different
        // notebooks share one.
        QString name = page && section ? WithoutTabs(section->name()) : record.value(QStringLiteral("section_name")).toString();
        if (name.isEmpty())
            name = QStringLiteral("\u3010Unknown\u3011");
        NamedCategory(categories, name).results.append(record);
        return true;
    }
    case kSortByName:
        return AddByInitial(categories, record,
                            page ? WithoutTabs(page->name()) : record.value(QStringLiteral("page_name")).toString(), true);
    case kSortOther: CatchAll(categories, false).results.append(record); return true;
    default: LogString("Unknown result sorting"); return false;
    }
}

bool AddNote(std::vector<NBResultCategory> &categories, const NBFoundPage &record, int32_t sort,
             const NBCategoryTimes &times)
{
    const std::shared_ptr<NBNote> note = sort == kSortOther ? nullptr : NoteOf(record);
    switch (sort) {
    case kSortByPageDate: {
        const std::shared_ptr<NBTag> tag =
            note ? NBTagManager::sharedInstance().tagForGuid(record.value(QStringLiteral("tag")).toString()) : nullptr;
        if (!tag)
            CatchAll(categories, false).results.append(record);
        else
            NamedCategory(categories, tag->name()).results.append(record);
        return true;
    }
    case kSortByModDate:
        return AddByDate(categories, record, note ? std::optional(note->modificationTime()) : std::nullopt, times);
    case kSortByName: return AddByInitial(categories, record, record.value(kExtract).toString(), false);
    // Sorting by section and the single group work as for pages. An unknown code also ends in
    // AddPage, which logs it and answers false.
    default: return AddPage(categories, record, sort, times);
    }
}

} // namespace

NBCategoryTimes CategoryStartTimes(const QDateTime &now)
{
    const QCalendar calendar = *EnsureCalendar();
    const QDate today = now.toLocalTime().date();
    // Qt numbers Monday 1 to Sunday 7, so the remainder is the number of days since Sunday: a
    // Wednesday goes back 3 days, a Sunday none. Weeks therefore start on Sunday.
    const QDate weekStart = today.addDays(-(today.dayOfWeek(calendar) % 7));
    const QDate monthStart(today.year(calendar), today.month(calendar), 1, calendar);
    // startOfDay gives the first valid moment of the local day, which need not be midnight where
    // clocks change.
    const auto start = [](const QDate &day) { return std::max<int64_t>(day.startOfDay().toSecsSinceEpoch(), 0); };
    return {start(today),
            start(today.addDays(-1)),
            start(weekStart),
            start(weekStart.addDays(-7)),
            start(monthStart),
            start(monthStart.addMonths(-1, calendar)),
            0,
            std::max<int64_t>(now.toSecsSinceEpoch(), 0)};
}

int32_t DateCategoryOf(int64_t time, const NBCategoryTimes &times)
{
    if (time > times[kDateOther])
        return kDateOther;
    // The order of the checks decides, as the ranges overlap. If today is Wednesday the 15th, the
    // starts are the 15th, 14th, 12th, 5th and 1st: a time on the 13th fails the first two and is
    // this week, one on the 3rd is this month. If today is Wednesday the 3rd, the 1st already
    // counts as this week.
    for (int32_t category = kDateToday; category <= kDateLastMonth; ++category) {
        if (times[size_t(category)] <= time)
            return category;
    }
    return kDateOlder;
}

QString DateCategoryName(int32_t category)
{
    // The names must stay in the order of NBDateCategory, whose values index them. A code outside
    // the table gives a null string.
    static const std::array<const char *, 8> names = {"Today",      "Yesterday",          "Earlier this week",
                                                      "Last week",  "Earlier this month", "Last month",
                                                      "Older",      "Other"};
    return category >= 0 && size_t(category) < names.size() ? QString::fromLatin1(names[size_t(category)]) : QString();
}

bool AddResultToCategory(std::vector<NBResultCategory> &categories, const NBFoundPage &record, int32_t sort,
                         const NBCategoryTimes &times, NBResultList list)
{
    return list == NBResultList::Pages ? AddPage(categories, record, sort, times)
                                       : AddNote(categories, record, sort, times);
}

// Qt's collator compares numbers by value only with ICU, which Qt may be
// built without: the names are compared here, a run of digits by its value.
int CompareNames(const QString &a, const QString &b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            const auto digits = [](const QString &text, qsizetype &at) {
                while (at < text.size() && text[at].digitValue() == 0)
                    ++at;
                const qsizetype first = at;
                while (at < text.size() && text[at].isDigit())
                    ++at;
                return std::pair{first, at};
            };
            // Measuring the runs also moves i and j past them, so equal numbers are followed by a
            // comparison of what comes next: "note 007b" and "note 7a" are decided by b and a.
            const auto [firstA, limitA] = digits(a, i);
            const auto [firstB, limitB] = digits(b, j);
            // Without leading zeros, the longer run is the larger number.
            if (limitA - firstA != limitB - firstB)
                return limitA - firstA < limitB - firstB ? -1 : 1;
            // The runs are equally long here, so the first differing digit decides, as in 125
            // against 131.
            for (qsizetype k = 0; k < limitA - firstA; ++k) {
                const int difference = a[firstA + k].digitValue() - b[firstB + k].digitValue();
                if (difference != 0)
                    return difference < 0 ? -1 : 1;
            }
            continue;
        }
        const char16_t x = a[i].toCaseFolded().unicode();
        const char16_t y = b[j].toCaseFolded().unicode();
        if (x != y)
            return x < y ? -1 : 1;
        ++i;
        ++j;
    }
    const qsizetype restA = a.size() - i;
    const qsizetype restB = b.size() - j;
    // One name is used up: the one with nothing left comes first, and two used up together are
    // equal, as "Plan 07" and "plan 7" are.
    return restA == restB ? 0 : restA < restB ? -1 : 1;
}

// Equal records answer false in both directions, as a sort's ordering needs. The pages are looked
// up on each call, so they must not change while a sort runs.
bool ComparePages(const NBFoundPage &a, const NBFoundPage &b, int32_t sort)
{
    const std::shared_ptr<NBPage> pageA = PageOf(a);
    const std::shared_ptr<NBPage> pageB = PageOf(b);
    if (sort == kSortByPageDate || sort == kSortByModDate) {
        // If both pages are gone, neither comes first here and the recorded names decide below.
        if (const int missing = CompareMissing(!pageA, !pageB))
            return missing < 0;
        if (pageA && pageB) {
            const auto time = [sort](const NBPage &page) {
                return sort == kSortByPageDate ? page.pageTime() : page.modificationTime();
            };
            // Only the day counts: pages from 9:00 and 17:00 of one day are ordered by name.
            if (const int days = CompareDays(DayOf(time(*pageA)), DayOf(time(*pageB))))
                return days < 0;
        }
    }
    const QString nameA = pageA ? pageA->name() : a.value(QStringLiteral("page_name")).toString();
    const QString nameB = pageB ? pageB->name() : b.value(QStringLiteral("page_name")).toString();
    if (const int missing = CompareMissing(nameA.isEmpty(), nameB.isEmpty()))
        return missing < 0;
    return CompareNames(nameA, nameB) < 0;
}

bool CompareZidir(const NBFoundPage &a, const NBFoundPage &b, int32_t sort)
{
    if (sort == kSortByPageDate || sort == kSortByModDate) {
        const std::shared_ptr<NBNote> noteA = NoteOf(a);
        const std::shared_ptr<NBNote> noteB = NoteOf(b);
        if (sort == kSortByPageDate) {
            NBTagManager &tags = NBTagManager::sharedInstance();
            const std::shared_ptr<NBTag> tagA = noteA ? tags.tagForGuid(a.value(QStringLiteral("tag")).toString()) : nullptr;
            const std::shared_ptr<NBTag> tagB = noteB ? tags.tagForGuid(b.value(QStringLiteral("tag")).toString()) : nullptr;
            // A record whose note or tag is gone goes after those with a tag. Equal tag names
            // leave the decision to the extracts.
            if (const int missing = CompareMissing(!tagA, !tagB))
                return missing < 0;
            if (tagA && tagB) {
                if (const int names = CompareNames(tagA->name(), tagB->name()))
                    return names < 0;
            }
        } else {
            if (const int missing = CompareMissing(!noteA, !noteB))
                return missing < 0;
            if (noteA && noteB) {
                if (const int days = CompareDays(DayOf(noteA->modificationTime()), DayOf(noteB->modificationTime())))
                    return days < 0;
            }
        }
    }
    const QString extractA = a.value(kExtract).toString();
    const QString extractB = b.value(kExtract).toString();
    // Records without an extract, such as those shown by a picture, go last.
    if (const int missing = CompareMissing(extractA.isEmpty(), extractB.isEmpty()))
        return missing < 0;
    return CompareNames(extractA, extractB) < 0;
}
