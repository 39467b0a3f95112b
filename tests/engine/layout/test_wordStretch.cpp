#include "EngineTest.h"

#include "layout/lineSegment.h"
#include "layout/segmentShaping.h"

#include <QFont>
#include <QStringList>
#include <QTextCharFormat>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

// The lines a measuring pass fills on its word stretch: the line the scan
// fills to learn how far to scan is the line the segment then takes, and only
// while the stretch holds the text it was filled from.
using WordStretchTest = EngineTest;

namespace {

constexpr int32_t kFirstCp = 100;
constexpr float kWidth = 160;

QTextCharFormat NimbusSans()
{
    QFont face(QStringLiteral("Nimbus Sans"));
    face.setPixelSize(13);
    QTextCharFormat format;
    format.setFont(face, QTextCharFormat::FontPropertiesAll);
    return format;
}

// Words no other test meets, so that the text is shaped whole.
QString NewWords(const QString &stem, int count)
{
    QStringList words;
    for (int i = 0; i < count; ++i)
        words.append(stem + QString::number(i * 7919 + 13, 36));
    return words.join(QLatin1Char(' '));
}

// A measuring segment of the text, its units from cp on, in the pass.
LineSegment Segment(const QString &text, int32_t cp, SharedShaping *sharing)
{
    const QTextCharFormat format = NimbusSans();
    LineSegment segment;
    segment.text = text;
    segment.formats.append({0, static_cast<int>(text.size()), format});
    segment.firstFont = format.font();
    segment.entries.push_back({0, cp, cp + static_cast<int32_t>(text.size())});
    segment.sharing = sharing;
    return segment;
}

// The units of the segment's line, which then ends there.
int32_t MeasureLine(LineSegment &segment)
{
    const int32_t units = WordSuggestedBreak(segment, StretchCandidateCp(segment), kWidth);
    if (units > 0)
        EndWordLine(segment, units);
    return units;
}

// The units of the line at cp of the text, which starts at kFirstCp, in a pass of its own.
int32_t FreshLine(const QString &text, int32_t cp)
{
    SharedShaping sharing;
    for (int32_t at = kFirstCp;;) {
        LineSegment segment = Segment(text.mid(at - kFirstCp), at, &sharing);
        const int32_t units = MeasureLine(segment);
        if (at == cp || units <= 0)
            return units;
        at += units;
    }
}

// The pass measures the text's first line, then the scan for its second line
// fills that line: where the second line starts, and how far the scan goes.
std::pair<int32_t, int32_t> ScanSecondLine(SharedShaping *sharing, const QString &text)
{
    LineSegment opening = Segment(text, kFirstCp, sharing);
    const int32_t firstLine = MeasureLine(opening);
    const int32_t second = kFirstCp + std::max(firstLine, 0);
    return {second, firstLine > 0 ? WordStretchReach(*sharing, second, kWidth) : 0};
}

} // namespace

TEST_F(WordStretchTest, AScannedLineIsTakenOnlyFromTheTextItWasFilledFrom)
{
    const QString text = NewWords(QStringLiteral("stretch"), 40);
    SharedShaping sharing;
    const auto [second, reach] = ScanSecondLine(&sharing, text);
    ASSERT_GT(reach, 0);
    // The segment the scan gathered takes the line it filled.
    LineSegment continued = Segment(text.mid(second - kFirstCp, reach), second, &sharing);
    ASSERT_TRUE(DecideOnWordStretch(continued, kWidth));
    EXPECT_EQ(continued.words->units, FreshLine(text, second));

    // A scan fills the second line of a text, but the pass then measures
    // another text from the first cp: the same first line, wider words after it.
    const QString scanned = NewWords(QStringLiteral("scanned"), 40);
    SharedShaping other;
    const auto [next, scanReach] = ScanSecondLine(&other, scanned);
    ASSERT_GT(scanReach, 0);
    const int32_t firstUnits = next - kFirstCp;
    const QString wider = scanned.left(firstUnits) + NewWords(QStringLiteral("WWMMWWMM"), 30);
    LineSegment reopening = Segment(wider, kFirstCp, &other);
    ASSERT_EQ(MeasureLine(reopening), firstUnits);
    const int32_t expected = FreshLine(wider, next);
    ASSERT_NE(expected, FreshLine(scanned, next));
    LineSegment after = Segment(wider.mid(firstUnits), next, &other);
    EXPECT_EQ(MeasureLine(after), expected);
}
