#include "layout/fonts.h"

#include "bwFonts.h"
#include "properties/fontNames.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>

#include <array>
#include <unordered_map>

namespace {

constexpr std::array<const char *, 3> kBoldWords = {"bold", "black", "demi"};
constexpr std::array<const char *, 5> kItalicWords = {"italic", "oblique", "slanted", "inclined",
                                                      "semiita"};

bool HasGuiApplication()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

bool ContainsWord(const QString &name, const char *word)
{
    return name.contains(QLatin1String(word), Qt::CaseInsensitive);
}

template <std::size_t N>
bool ContainsAnyWord(const QString &name, const std::array<const char *, N> &words)
{
    for (const char *word : words) {
        if (ContainsWord(name, word))
            return true;
    }
    return false;
}

// Step 6 of the bold conversion: the first member of the family whose style
// names a heavy weight, passing over "semibold"; a member that also names an
// italic face serves only when italic was asked for.
std::optional<QString> HeavyMemberStyle(const QString &family, bool italic)
{
    const QStringList styles = QFontDatabase::styles(family);
    if (styles.size() < 2)
        return std::nullopt;
    for (const QString &style : styles) {
        if (ContainsWord(style, "semibold"))
            continue;
        if (!ContainsWord(style, "bold") && !ContainsWord(style, "black") && !ContainsWord(style, "demi"))
            continue;
        if (ContainsAnyWord(style, kItalicWords) && !italic)
            return std::nullopt;
        return style;
    }
    return std::nullopt;
}

QFont ConvertedFont(QFont font, bool bold, bool italic)
{
    const QString family = font.family();
    const QString style = font.styleName();
    // Traits are matched by weight and slant, which a style name would override.
    font.setStyleName(QString());
    if (!style.isEmpty() && HasGuiApplication())
        font.setWeight(static_cast<QFont::Weight>(QFontDatabase::weight(family, style)));
    if (italic)
        font.setItalic(true);
    if (!bold)
        return font;
    font.setWeight(QFont::Bold);
    if (!HasGuiApplication() || QFontInfo(font).weight() >= QFont::Bold)
        return font;
    if (std::optional<QString> heavy = HeavyMemberStyle(family, italic)) {
        QFont member = font;
        member.setStyleName(*heavy);
        return member;
    }
    return font;
}

QFont MakeFontForProperties(const CharProperties &properties)
{
    const double size = properties.quarto / 4.0;
    QFont font;
    // A font is made once per thread and index; the names only grow, so the
    // snapshot of the moment answers for every index stored before it.
    const FontNameList names = FontNamesSnapshot();
    if (properties.fontIndex >= names->size()) {
        font = DefaultUserFontOfSize(size);
    } else {
        const std::optional<QFont> named = InstalledFont(names->at(properties.fontIndex), size);
        font = named ? *named : UserFont(size);
    }
    if (!properties.bold && !properties.italic)
        return font;
    return ConvertedFont(font, properties.bold, properties.italic);
}

// A removal of the word at [location, location + length) with the separators
// that go with it.
bool IsSeparator(QChar unit)
{
    return unit == QLatin1Char(' ') || unit == QLatin1Char('-');
}

template <std::size_t N>
bool FindStyleWord(const QString &name, const std::array<const char *, N> &words, int32_t *location,
                   int32_t *length)
{
    for (const char *word : words) {
        const qsizetype found = name.indexOf(QLatin1String(word), 0, Qt::CaseInsensitive);
        if (found >= 0) {
            *location = static_cast<int32_t>(found);
            *length = static_cast<int32_t>(qstrlen(word));
            return true;
        }
    }
    return false;
}

} // namespace

QFont FontForProperties(const CharProperties &properties)
{
    // Fonts are made once per thread and kept; QFont copies share their data.
    thread_local std::unordered_map<uint64_t, QFont> cache;
    thread_local uint32_t generation = FontListGeneration();
    ForgetFontsOfOtherLists(cache, generation);
    const uint64_t key = uint64_t{properties.fontIndex} << 32
                         | uint64_t{static_cast<uint16_t>(properties.quarto)} << 2
                         | uint64_t{properties.bold != 0} << 1 | uint64_t{properties.italic != 0};
    const auto found = cache.find(key);
    if (found != cache.end())
        return found->second;
    return cache.emplace(key, MakeFontForProperties(properties)).first->second;
}

float FontUnderlineMetrics(const CharProperties &properties, float *position)
{
    CharProperties plain = properties;
    plain.bold = 0;
    const QFontMetricsF metrics(FontForProperties(plain), TypesettingDevice());
    if (position)
        *position = static_cast<float>(std::abs(metrics.underlinePos()));
    return static_cast<float>(metrics.lineWidth());
}

QString _StripPropertyName(const QString &name, int32_t location, int32_t length)
{
    if (location <= 0 || location + length > name.size())
        return name;
    int32_t first = location;
    int32_t limit = location + length;
    if (IsSeparator(name.at(location - 1))) {
        // A word between a hyphen and a space goes with the space after it, so
        // "Family-Bold Oblique" keeps its hyphen: "Family-Oblique".
        if (limit == name.size())
            --first;
        else if (IsSeparator(name.at(limit)))
            ++limit;
    }
    return name.left(first) + name.mid(limit);
}

bool FontNameImpliesBold(const QString &name, QString *stripped)
{
    int32_t location = 0;
    int32_t length = 0;
    // "semibold" implies bold through its "bold", and only "bold" is taken out.
    if (!FindStyleWord(name, kBoldWords, &location, &length))
        return false;
    if (stripped)
        *stripped = _StripPropertyName(name, location, length);
    return true;
}

bool FontNameImpliesItalic(const QString &name, QString *stripped)
{
    int32_t location = 0;
    int32_t length = 0;
    if (!FindStyleWord(name, kItalicWords, &location, &length))
        return false;
    if (stripped)
        *stripped = _StripPropertyName(name, location, length);
    return true;
}
