#pragma once

#include "Core/search.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// How the results of a search are grouped and ordered for the results list.
//
// Sort codes: 0 date categories by the pages' page dates, 1 by their
// modification times (newest day first, then by name), 2 one category per
// section name, 3 one per first letter or digit of the page name (by name
// inside), 4 one "Other" group (while a search runs).
enum NBSearchSort : int32_t {
    kSortByPageDate = 0,
    kSortByModDate = 1,
    kSortBySection = 2,
    kSortByName = 3,
    kSortOther = 4,
};

// Date categories, in their display order.
enum NBDateCategory : int32_t {
    kDateToday = 0,
    kDateYesterday = 1,
    kDateThisWeek = 2,
    kDateLastWeek = 3,
    kDateThisMonth = 4,
    kDateLastMonth = 5,
    kDateOlder = 6,
    kDateOther = 7,   // also the catch-all group of the other sorts
};

// One group of the list: its title, its date category (for date groups and
// the catch-all group) and its results.
struct NBResultCategory {
    QString name;
    std::optional<int32_t> dateCategory;
    QList<NBFoundPage> results;
};

// The starts of the date categories when a search starts, in seconds since
// 1970: [0] today, [1] yesterday, [2] this week, [3] last week, [4] this
// month, [5] last month, [7] the moment itself; [6] unused. Negative times
// are 0.
using NBCategoryTimes = std::array<int64_t, 8>;
NBCategoryTimes CategoryStartTimes(const QDateTime &now);

// The date category of a time: kDateOther when later than the start of the
// search, else the first category that starts no later, else kDateOlder.
int32_t DateCategoryOf(int64_t time, const NBCategoryTimes &times);
QString DateCategoryName(int32_t category);

// What a list holds: found pages, or the tagged zidir of a tag summary
// (grouped by tag name with sort 0, by the zidir' modification days with 1,
// by the first letter of their extracts with 3).
enum class NBResultList { Pages, Zidir };

// Adds the record to its category by the sort code, making the category
// where it belongs when there is none. An unknown sort code is logged and
// adds nothing (false).
bool AddResultToCategory(std::vector<NBResultCategory> &categories, const NBFoundPage &record, int32_t sort,
                         const NBCategoryTimes &times, NBResultList list);

// Whether a comes before b inside a category: pages by their day (sorts 0
// and 1, later first; a page that is gone after), then by name, case
// ignored and numbers by value.
bool ComparePages(const NBFoundPage &a, const NBFoundPage &b, int32_t sort);
// The same for the zidir of a tag summary: 0 by tag name, 1 by the zidir'
// days, then by extract; other sorts by extract.
bool CompareZidir(const NBFoundPage &a, const NBFoundPage &b, int32_t sort);

// Compares two names as people read them: case ignored, numbers by value.
int CompareNames(const QString &a, const QString &b);
