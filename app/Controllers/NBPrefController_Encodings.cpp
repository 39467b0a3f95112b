#include "NBPrefController_Encodings.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <cmath>
#include <vector>

namespace {

QString Number(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

bool IsDigit(QChar unit)
{
    return unit >= u'0' && unit <= u'9';
}

// The length of the number that starts at the index: an optional sign, digits
// with an optional point and more digits, or a point and digits, then an
// optional exponent; 0 when none starts there.
qsizetype NumberLengthAt(QStringView text, qsizetype start)
{
    const auto digitsFrom = [&text](qsizetype at) {
        while (at < text.size() && IsDigit(text[at]))
            ++at;
        return at;
    };
    qsizetype at = start;
    if (at < text.size() && (text[at] == u'-' || text[at] == u'+'))
        ++at;
    const qsizetype integerEnd = digitsFrom(at);
    if (integerEnd > at) {
        at = integerEnd < text.size() && text[integerEnd] == u'.' ? digitsFrom(integerEnd + 1) : integerEnd;
    } else if (at + 1 < text.size() && text[at] == u'.' && IsDigit(text[at + 1])) {
        at = digitsFrom(at + 1);
    } else {
        return 0;
    }
    // An exponent counts only with its digits.
    if (at < text.size() && (text[at] == u'e' || text[at] == u'E')) {
        qsizetype exponent = at + 1;
        if (exponent < text.size() && (text[exponent] == u'-' || text[exponent] == u'+'))
            ++exponent;
        const qsizetype exponentEnd = digitsFrom(exponent);
        if (exponentEnd > exponent)
            at = exponentEnd;
    }
    return at - start;
}

// The numbers of the text, in order, each the longest that starts where the
// one before ended or after; none unless there are exactly count.
std::optional<std::vector<double>> Numbers(QStringView text, size_t count)
{
    std::vector<double> numbers;
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype length = NumberLengthAt(text, at);
        if (length == 0) {
            ++at;
            continue;
        }
        numbers.push_back(text.sliced(at, length).toDouble());
        if (numbers.size() > count)
            return std::nullopt;
        at += length;
    }
    if (numbers.size() != count)
        return std::nullopt;
    return numbers;
}

const QString kPaperKey = QStringLiteral("paper");
const QString kWidthKey = QStringLiteral("width");
const QString kHeightKey = QStringLiteral("height");
const QString kLandscapeKey = QStringLiteral("landscape");

// Papers above this many points on a side are no paper (about 35 metres).
constexpr double kLargestPaper = 100000.0;

} // namespace

QString StringFromPoint(const QPointF &point)
{
    return QStringLiteral("{%1, %2}").arg(Number(point.x()), Number(point.y()));
}

QString StringFromSize(const QSizeF &size)
{
    return QStringLiteral("{%1, %2}").arg(Number(size.width()), Number(size.height()));
}

QString StringFromRect(const QRectF &rect)
{
    return QStringLiteral("{%1, %2}").arg(StringFromPoint(rect.topLeft()), StringFromSize(rect.size()));
}

std::optional<QPointF> PointFromString(const QString &text)
{
    const std::optional<std::vector<double>> numbers = Numbers(text, 2);
    if (!numbers)
        return std::nullopt;
    return QPointF((*numbers)[0], (*numbers)[1]);
}

std::optional<QSizeF> SizeFromString(const QString &text)
{
    const std::optional<std::vector<double>> numbers = Numbers(text, 2);
    if (!numbers)
        return std::nullopt;
    return QSizeF((*numbers)[0], (*numbers)[1]);
}

std::optional<QRectF> RectFromString(const QString &text)
{
    const std::optional<std::vector<double>> numbers = Numbers(text, 4);
    if (!numbers)
        return std::nullopt;
    return QRectF((*numbers)[0], (*numbers)[1], (*numbers)[2], (*numbers)[3]);
}

QByteArray PrintInfoData(const QPageLayout &layout)
{
    const QSizeF size = layout.pageSize().size(QPageSize::Point);
    const QJsonObject object{
        {kPaperKey, layout.pageSize().key()},
        {kWidthKey, size.width()},
        {kHeightKey, size.height()},
        {kLandscapeKey, layout.orientation() == QPageLayout::Landscape},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<QPageLayout> PrintInfoFromData(const QByteArray &data)
{
    const QJsonDocument document = QJsonDocument::fromJson(data);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const double width = object.value(kWidthKey).toDouble(-1);
    const double height = object.value(kHeightKey).toDouble(-1);
    if (!(width > 0 && width < kLargestPaper && height > 0 && height < kLargestPaper))
        return std::nullopt;
    // A known paper by its size, so that a standard paper keeps its name.
    const QPageSize pageSize(QSizeF(width, height), QPageSize::Point, object.value(kPaperKey).toString(),
                             QPageSize::FuzzyMatch);
    if (!pageSize.isValid())
        return std::nullopt;
    const QPageLayout::Orientation orientation =
        object.value(kLandscapeKey).toBool() ? QPageLayout::Landscape : QPageLayout::Portrait;
    return QPageLayout(pageSize, orientation, QMarginsF());
}

QPageLayout DefaultPrintInfo()
{
    const QPageSize::PageSizeId paper =
        QLocale().measurementSystem() == QLocale::MetricSystem ? QPageSize::A4 : QPageSize::Letter;
    return QPageLayout(QPageSize(paper), QPageLayout::Portrait, QMarginsF());
}
