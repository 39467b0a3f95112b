#include "BWAttributedString.h"

#include "bwKernelGraphics.h"
#include "bwLog.h"
#include "bwTextDrawing.h"

#include <QFontDatabase>

#include <algorithm>

namespace {

QFont SystemFont()
{
    return g_systemFont ? *g_systemFont : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
}

Qt::Alignment AlignmentOfCode(int32_t code)
{
    switch (code) {
    case kAlignLeftCode:
        return Qt::AlignLeft;
    case kAlignCenterCode:
        return Qt::AlignHCenter;
    case kAlignRightCode:
        return Qt::AlignRight;
    default:
        LogString("Invalid alignment");
        return Qt::AlignLeft;
    }
}

// Adds a stretch of text in a format behind the runs, joining it to the last
// run when their formats are equal.
void AddRun(std::vector<BWFormatRun> &runs, int length, const BWCharFormat &format)
{
    if (length <= 0)
        return;
    if (!runs.empty() && runs.back().format == format) {
        runs.back().length += length;
        return;
    }
    const int start = runs.empty() ? 0 : runs.back().start + runs.back().length;
    runs.push_back({start, length, format});
}

}  // namespace

BWAttributedString::BWAttributedString(const QString &text, const BWCharFormat &format,
                                       const BWParagraphStyle &style)
    : m_style(style)
{
    append(text, format);
}

std::optional<BWAttributedString>
BWAttributedString::attributedStringFromString(const QString &string, const std::optional<QFont> &font,
                                               int32_t alignment, const std::optional<QColor> &colour,
                                               BWLineBreakMode breakMode, double spaceAfter, double rightIndent)
{
    if (string.isNull())
        return std::nullopt;
    BWParagraphStyle style;
    style.alignment = AlignmentOfCode(alignment);
    style.lineBreakMode = breakMode;
    style.paragraphSpacing = spaceAfter;
    style.tailIndent = -rightIndent;
    return BWAttributedString(string, {font.value_or(SystemFont()), colour.value_or(SystemTextColor())}, style);
}

BWCharFormat BWAttributedString::formatAt(int index) const
{
    if (m_runs.empty())
        return {};
    const auto run = std::upper_bound(m_runs.begin(), m_runs.end(), index,
                                      [](int at, const BWFormatRun &r) { return at < r.start; });
    return run == m_runs.begin() ? m_runs.front().format : std::prev(run)->format;
}

void BWAttributedString::append(const QString &text, const BWCharFormat &format)
{
    m_text += text;
    AddRun(m_runs, int(text.size()), format);
}

void BWAttributedString::replaceCharacters(int start, int length, const QString &text)
{
    BW_ASSERT(start >= 0 && length >= 0 && start <= this->length() - length, "Range out of bounds", return);
    const BWCharFormat format = formatAt(length > 0 ? start : std::max(0, start - 1));
    const int end = start + length;
    std::vector<BWFormatRun> runs;
    for (const BWFormatRun &run : m_runs)
        AddRun(runs, std::min(run.start + run.length, start) - run.start, run.format);
    AddRun(runs, int(text.size()), format);
    for (const BWFormatRun &run : m_runs) {
        const int from = std::max(run.start, end);
        AddRun(runs, run.start + run.length - from, run.format);
    }
    m_runs = std::move(runs);
    m_text.replace(start, length, text);
}

int BWAttributedString::replace(const QString &find, const QString &replacement, bool ignoreCase)
{
    if (find.isEmpty()) {
        LogString("No find string");
        return 0;
    }
    const Qt::CaseSensitivity sensitivity = ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    int count = 0;
    int from = 0;
    while (length() - from >= find.size()) {
        const qsizetype at = m_text.indexOf(find, from, sensitivity);
        if (at < 0)
            break;
        replaceCharacters(int(at), int(find.size()), replacement);
        from = int(at + replacement.size());
        ++count;
    }
    return count;
}

std::optional<BWAttributedString> BWAttributedString::stringByReplacing(const QString &find,
                                                                        const QString &replacement, bool ignoreCase,
                                                                        int *count) const
{
    if (count)
        *count = 0;
    if (find.isEmpty()) {
        LogString("No find string");
        return std::nullopt;
    }
    BWAttributedString copy = *this;
    const int replaced = copy.replace(find, replacement, ignoreCase);
    if (count)
        *count = replaced;
    if (replaced == 0)
        return std::nullopt;
    return copy;
}
