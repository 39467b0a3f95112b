#include "layout/keptWords.h"

#include <QHash>
#include <QString>

#include <gtest/gtest.h>

#include <vector>

namespace {

QString WordOf(int index, int length)
{
    QString word;
    for (int i = 0; i < length; ++i, index /= 26)
        word += QChar(char16_t(u'a' + index % 26));
    return word;
}

} // namespace

// A line holds its words while more are kept: a kept word stays where it is,
// with its units and x, however many words follow it (its index grows, new
// blocks are taken, a word longer than a block gets one of its own).
TEST(KeptWordsTest, AKeptWordStaysPutWhileTheTableGrows)
{
    KeptWords words;
    const QString first = QStringLiteral("first");
    ShapedWord &kept = words.add(first, qHash(first));
    for (int i = 0; i <= first.size(); ++i)
        kept.x[i] = 100 * i;
    const ShapedWord *where = &kept;

    std::vector<QString> others;
    for (int index = 0; index < 20000; ++index)
        others.push_back(WordOf(index, 3 + index % 9));
    others.push_back(QString(20000, QLatin1Char('z')));  // wider than a block
    for (const QString &word : others) {
        ASSERT_EQ(words.find(word, qHash(word)), nullptr) << word.toStdString();
        ShapedWord &added = words.add(word, qHash(word));
        added.x[word.size()] = int32_t(word.size());
    }

    EXPECT_EQ(words.size(), others.size() + 1);
    EXPECT_EQ(words.find(first, qHash(first)), where);
    EXPECT_EQ(where->text(), first);
    for (int i = 0; i <= first.size(); ++i)
        EXPECT_EQ(where->x[i], 100 * i);
    for (const QString &word : others) {
        const ShapedWord *found = words.find(word, qHash(word));
        ASSERT_NE(found, nullptr) << word.toStdString();
        EXPECT_EQ(found->text(), word);
        EXPECT_EQ(found->x[0], 0);
        EXPECT_EQ(found->x[word.size()], word.size());
    }
}

// Two words of one hash are told apart by their units.
TEST(KeptWordsTest, WordsOfOneHashAreToldApart)
{
    KeptWords words;
    const QString a = QStringLiteral("alpha");
    const QString b = QStringLiteral("beta");
    words.add(a, 7).x[a.size()] = 1;
    words.add(b, 7).x[b.size()] = 2;
    ASSERT_NE(words.find(a, 7), nullptr);
    ASSERT_NE(words.find(b, 7), nullptr);
    EXPECT_EQ(words.find(a, 7)->x[a.size()], 1);
    EXPECT_EQ(words.find(b, 7)->x[b.size()], 2);
    EXPECT_EQ(words.find(QStringLiteral("gamma"), 7), nullptr);
    words.clear();
    EXPECT_EQ(words.find(a, 7), nullptr);
    EXPECT_EQ(words.size(), 0u);
}
