#include "NBPrefController_Encodings.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <vector>

namespace {

QString Number(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// The numbers of the text, in order; none unless there are exactly count.
std::optional<std::vector<double>> Numbers(const QString &text, size_t count)
{
    static const QRegularExpression number(QStringLiteral("[-+]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][-+]?\\d+)?"));
    std::vector<double> numbers;
    for (QRegularExpressionMatchIterator it = number.globalMatch(text); it.hasNext();) {
        numbers.push_back(it.next().captured().toDouble());
        if (numbers.size() > count)
            return std::nullopt;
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
