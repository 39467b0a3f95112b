/*
 * Builds candidate file names from a cleaned name and offers them one by one to an acceptor until
 * it takes one. The file versions supply an acceptor that looks each candidate up in the folder,
 * then return the accepted name as a path; nothing is created here.
 */
#include "bwUniqueName.h"

#include "BWFileSystem.h"
#include "bwPathStrings.h"
#include "bwStrings.h"

namespace {

constexpr int kMaxNumberedName = 99;

} // namespace

QString UniqueName(const QString &name, const QString &extension, const NameAcceptor &isUnique)
{
    QString cleanName = name;
    cleanName.remove(QLatin1Char('/')).remove(QLatin1Char(':'));
    if (cleanName.isEmpty())
        cleanName = QStringLiteral("untitled");
    QString cleanExtension = extension;
    if (!cleanExtension.isEmpty()) {
        const QString baseName = fileNameMinusExtension(cleanName);
        // For "Work.HFquilo3" the extension becomes "HFquilo3.zip" and the name "Work". The
        // extension is taken out before the name is shortened, and this must precede the removal
        // of dots below, which would lose the boundary.
        if (isFuzzyEqualToString(cleanExtension, QStringLiteral("zip")) && baseName.size() < cleanName.size()) {
            cleanExtension = cleanName.mid(baseName.size() + 1) + QLatin1Char('.') + cleanExtension;
            cleanName = baseName;
        }
        cleanName.remove(QLatin1Char('.'));
    }
    const auto withExtension = [&](const QString &stem) {
        return cleanExtension.isEmpty() ? stem : stem + QLatin1Char('.') + cleanExtension;
    };

    QString candidate = withExtension(cleanName);
    if (isUnique(candidate))
        return candidate;
    for (int number = 1; number <= kMaxNumberedName; ++number) {
        // The number goes before the separate extension, but after the whole name when there is
        // none: "a.txt" with an empty extension is followed by "a.txt-1".
        candidate = withExtension(QStringLiteral("%1-%2").arg(cleanName).arg(number));
        if (isUnique(candidate))
            return candidate;
    }
    return withExtension(guidString());
}

QString UniqueFileName(const QString &folder, const QString &name, const QString &extension)
{
    return UniqueFileNameCore(BWFileSystem::defaultFileSystem(), folder, name, extension);
}

QString UniqueFileNameCore(BWFileSystem &fileSystem, const QString &folder, const QString &name,
                           const QString &extension)
{
    // A dangling link is an item too: a file created at its name would land wherever it points.
    const QString fileName = UniqueName(name, extension, [&](const QString &candidate) {
        return !fileSystem.attributesOfItem(stringByAppendingFile(folder, candidate, QString()));
    });
    return stringByAppendingFile(folder, fileName, QString());
}
