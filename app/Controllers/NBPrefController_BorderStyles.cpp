#include "Controllers/NBPrefController.h"

#include "BWXmlDecoder.h"
#include "Model/NBNote.h"
#include "borders/borderSpec.h"

#include <algorithm>

namespace {

// Where a name goes in a list ascending by name: before the first name
// greater than it, case ignored, or at the end.
size_t SortedPlace(const std::vector<NBNoteBorderStyle> &styles, const QString &name)
{
    const auto after = std::find_if(styles.begin(), styles.end(), [&name](const NBNoteBorderStyle &style) {
        return style.name.compare(name, Qt::CaseInsensitive) > 0;
    });
    return size_t(after - styles.begin());
}

// The stored style, when its record reads back under the name.
std::optional<NBNoteBorderStyle> StorableStyle(const QString &name, const BorderSpec &border)
{
    NBNoteBorderStyle style{name, NoteBorderStyleRecord(name, border)};
    const std::unique_ptr<BWXmlDecoder> decoder = BorderStyleDecoder(style.xml);
    if (!decoder || decoder->stringAttributeForTag(u"name") != name)
        return std::nullopt;
    return style;
}

} // namespace

BorderSpec BorderOfStyle(const NBNoteBorderStyle &style)
{
    BorderSpec border{};
    if (const std::unique_ptr<BWXmlDecoder> decoder = BorderStyleDecoder(style.xml))
        LoadNoteBorderFromXml(*decoder, border);
    return border;
}

std::optional<size_t> NBPrefController::addNoteBorderStyle(const QString &name, const BorderSpec &border)
{
    std::optional<NBNoteBorderStyle> style = StorableStyle(name, border);
    if (!style)
        return std::nullopt;
    const size_t place = SortedPlace(m_noteBorderStyles, name);
    m_noteBorderStyles.insert(m_noteBorderStyles.begin() + ptrdiff_t(place), std::move(*style));
    return place;
}

std::optional<size_t> NBPrefController::renameNoteBorderStyle(size_t index, const QString &name)
{
    if (index >= m_noteBorderStyles.size())
        return std::nullopt;
    // The renamed style is made before the old one goes, so that a refusal
    // loses nothing.
    std::optional<NBNoteBorderStyle> renamed = StorableStyle(name, BorderOfStyle(m_noteBorderStyles[index]));
    if (!renamed)
        return std::nullopt;
    m_noteBorderStyles.erase(m_noteBorderStyles.begin() + ptrdiff_t(index));
    const size_t place = SortedPlace(m_noteBorderStyles, name);
    m_noteBorderStyles.insert(m_noteBorderStyles.begin() + ptrdiff_t(place), std::move(*renamed));
    return place;
}

void NBPrefController::replaceNoteBorderStyle(size_t index, const BorderSpec &border)
{
    if (index >= m_noteBorderStyles.size())
        return;
    if (std::optional<NBNoteBorderStyle> style = StorableStyle(m_noteBorderStyles[index].name, border))
        m_noteBorderStyles[index] = std::move(*style);
}
