#include "host/fontFaces.h"

#include <QFontDatabase>
#include <QGuiApplication>

namespace {

// Font names are a family, or a family and a style ("DejaVu Serif Bold Italic").
QString PlatformFontFaceWithoutTrait(const QString &fontName, bool bold)
{
    // The font database needs the GUI application; headless tools have none.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return {};
    QString family;
    for (const QString &candidate : QFontDatabase::families()) {
        if (candidate.size() > family.size()
            && (fontName == candidate || fontName.startsWith(candidate + QLatin1Char(' '))))
            family = candidate;
    }
    if (family.isEmpty())
        return {};
    QStringList words = fontName.mid(family.size()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QStringList traits = bold ? QStringList{QStringLiteral("Bold")}
                                    : QStringList{QStringLiteral("Italic"), QStringLiteral("Oblique")};
    const qsizetype before = words.size();
    words.removeIf([&traits](const QString &word) { return traits.contains(word, Qt::CaseInsensitive); });
    if (words.size() == before)
        return {};
    const QStringList styles = QFontDatabase::styles(family);
    if (words.isEmpty())
        return family;
    const QString style = words.join(QLatin1Char(' '));
    return styles.contains(style, Qt::CaseInsensitive) ? family + QLatin1Char(' ') + style : QString();
}

} // namespace

FontFaceLookup PlatformFontFaceLookup()
{
    return &PlatformFontFaceWithoutTrait;
}
