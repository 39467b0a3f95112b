#pragma once

#include <QLatin1String>
#include <QString>

#include <iterator>
#include <random>

// Words of two to eight letters that seldom repeat, to the length: the text
// of the benchmarks' notes.
inline QString BenchWords(std::mt19937 &random, int length)
{
    static const char *const syllables[] = {"ka", "lo", "mi", "ne", "su", "ra", "to", "vi", "de", "po",
                                            "an", "el", "is", "or", "ub", "fy", "gh", "ch", "st", "qu"};
    QString text;
    while (text.size() < length) {
        if (!text.isEmpty())
            text += u' ';
        for (int count = 1 + int(random() % 4); count > 0; --count)
            text += QLatin1String(syllables[random() % std::size(syllables)]);
    }
    text.truncate(length);
    return text;
}
