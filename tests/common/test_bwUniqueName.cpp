/*
 * Checks how a free name is found, first against a callback that refuses chosen names and then
 * against real files in a temporary folder. A candidate is offered plain, then with numbers from 1
 * to 99, and after that a GUID is used. The callback tests also record the offers, which shows how
 * many candidates were tried and not just which one won.
 */
#include "TestFiles.h"
#include "bwUniqueName.h"

#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// One row: the wanted name and extension, the names the callback refuses, and the answer expected
// after those refusals.
struct NameCase {
    const char *name;
    const char *extension;
    QSet<QString> taken;
    const char *expected;
};

} // namespace

TEST(UniqueName, CleansTheNameAndNumbersItPastTakenOnes)
{
    // Slashes and colons are removed, and a name left empty becomes "untitled". With an extension
    // given, "plan 2.1" loses its dot, but the ending HFquilo3 is kept and the number goes in
    // front of it: "Work-1.HFquilo3.ZIP". Without an extension dots stay and the number goes last.
    const NameCase cases[] = {
        {"Re: a/b", "txt", {}, "Re ab.txt"},
        {"Plan", "", {QStringLiteral("Plan")}, "Plan-1"},
        {"", "", {}, "untitled"},
        {"", "", {QStringLiteral("untitled")}, "untitled-1"},
        {"Work.HFquilo3", "zip", {}, "Work.HFquilo3.zip"},
        {"Work.HFquilo3", "ZIP", {QStringLiteral("Work.HFquilo3.ZIP")}, "Work-1.HFquilo3.ZIP"},
        {"plan 2.1", "txt", {}, "plan 21.txt"},
        {"plan 2.1", "", {}, "plan 2.1"},
        {"a.b", "", {QStringLiteral("a.b"), QStringLiteral("a.b-1")}, "a.b-2"},
        {"Notes", "zip", {}, "Notes.zip"},
        {"://", "txt", {}, "untitled.txt"},
    };
    for (const NameCase &test : cases) {
        QStringList offered;
        const QString answer = UniqueName(QString::fromUtf8(test.name), QString::fromUtf8(test.extension),
                                          [&](const QString &candidate) {
                                              offered.append(candidate);
                                              return !test.taken.contains(candidate);
                                          });
        EXPECT_EQ(answer, QString::fromUtf8(test.expected)) << test.name << " / " << test.extension;
        // Every taken name in the table is one that gets offered on the way, so the count shows
        // that no candidate was repeated or tried needlessly.
        EXPECT_EQ(offered.size(), test.taken.size() + 1) << test.name;
    }
}

TEST(UniqueName, FallsBackToAnUnofferedGuidAfterNinetyNineNumbers)
{
    int offers = 0;
    const QString answer = UniqueName(QStringLiteral("x"), QStringLiteral("txt"), [&](const QString &) {
        ++offers;
        return false;
    });
    // The plain name and the numbers 1 to 99 make 100 offers. The GUID is returned without asking,
    // so a callback that refuses everything cannot cause an endless loop.
    EXPECT_EQ(offers, 100);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\.txt$"))
                    .match(answer)
                    .hasMatch())
        << answer.toStdString();
}

TEST(UniqueFileName, AnswersAFreePathInTheFolder)
{
    QTemporaryDir folder;
    const QString path = folder.path();
    ASSERT_TRUE(WriteTestFile(path + QStringLiteral("/x.txt"), "x"));
    EXPECT_EQ(UniqueFileName(path, QStringLiteral("x"), QStringLiteral("txt")), path + QStringLiteral("/x-1.txt"));
    // A link that points nowhere still holds its name.
    ASSERT_EQ(symlink("missing", QFile::encodeName(path + QStringLiteral("/x-1.txt")).constData()), 0);
    // A check that follows links would take x-1.txt for free, because the target does not exist.
    EXPECT_EQ(UniqueFileName(path, QStringLiteral("x"), QStringLiteral("txt")), path + QStringLiteral("/x-2.txt"));

    // The link already holds number 1, so these files use up the remaining numbers.
    for (int number = 2; number <= 99; ++number)
        ASSERT_TRUE(WriteTestFile(path + QStringLiteral("/x-%1.txt").arg(number), "x"));
    const QString guidPath = UniqueFileName(path, QStringLiteral("x"), QStringLiteral("txt"));
    EXPECT_TRUE(guidPath.startsWith(path + QLatin1Char('/')));
    // A GUID in text form has 32 digits and 4 hyphens, and ".txt" adds 4 more characters.
    EXPECT_EQ(QFileInfo(guidPath).fileName().size(), 36 + 4);
    EXPECT_TRUE(guidPath.endsWith(QStringLiteral(".txt")));
}
