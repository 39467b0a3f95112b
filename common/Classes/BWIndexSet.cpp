#include "BWIndexSet.h"

#include <limits>
#include <optional>

void BWIndexSet::addIndexesInRange(uint64_t first, uint64_t last)
{
    if (last < first)
        return;
    // Swallow every range that overlaps or touches [first, last].
    auto it = m_ranges.upper_bound(first);
    if (it != m_ranges.begin()) {
        auto before = std::prev(it);
        if (before->second == std::numeric_limits<uint64_t>::max() || before->second + 1 >= first)
            it = before;
    }
    while (it != m_ranges.end() && (last == std::numeric_limits<uint64_t>::max() || it->first <= last + 1)) {
        first = std::min(first, it->first);
        last = std::max(last, it->second);
        it = m_ranges.erase(it);
    }
    m_ranges.emplace(first, last);
}

bool BWIndexSet::containsIndex(uint64_t index) const
{
    auto it = m_ranges.upper_bound(index);
    return it != m_ranges.begin() && std::prev(it)->second >= index;
}

std::vector<std::pair<uint64_t, uint64_t>> BWIndexSet::ranges() const
{
    return {m_ranges.begin(), m_ranges.end()};
}

QString BWIndexSet::archive() const
{
    QString text;
    for (const auto &[first, last] : m_ranges) {
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        text += QString::number(first);
        if (last != first)
            text += QLatin1Char('-') + QString::number(last);
    }
    return text;
}

BWIndexSet BWIndexSet::initWithArchive(const QString &archive)
{
    constexpr uint64_t kLargest = std::numeric_limits<uint64_t>::max();
    BWIndexSet set;
    std::optional<uint64_t> rangeFirst;
    std::optional<uint64_t> number;
    bool spoiled = false;
    const auto endItem = [&] {
        if (number && !spoiled) {
            if (rangeFirst)
                set.addIndexesInRange(*rangeFirst, *number);
            else
                set.addIndex(*number);
        }
        rangeFirst.reset();
        number.reset();
        spoiled = false;
    };
    for (const QChar c : archive) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            const uint64_t digit = c.unicode() - u'0';
            const uint64_t sofar = number.value_or(0);
            if (sofar > (kLargest - digit) / 10)
                spoiled = true;
            number = sofar * 10 + digit;
        } else if (c == QLatin1Char('-')) {
            if (!number)
                spoiled = true;
            rangeFirst = number;
            number.reset();
        } else if (c == QLatin1Char(' ')) {
            endItem();
        }
    }
    endItem();
    return set;
}
