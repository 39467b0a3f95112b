#include "bwPromisedFiles.h"

#include "BWFileSystem.h"
#include "bwLog.h"
#include "bwPathStrings.h"

bool PrepareForPromisedFiles(const QMimeData *, QStringList &)
{
    return false;
}

QStringList KeptPromises(QStringList &promises)
{
    QStringList kept;
    BW_ASSERT(!promises.isEmpty(), "No promises left, cancel the promise timer", return kept);
    BWFileSystem &fileSystem = BWFileSystem::defaultFileSystem();
    const QString folder = promises.first().section(QLatin1Char('/'), 0, -2);
    const QStringList names = fileSystem.contentsOfFolder(folder).value_or(QStringList());
    for (const QString &name : names) {
        if (promises.isEmpty())
            break;
        if (name.startsWith(QLatin1Char('.')))
            continue;
        const QString extension = pathExtension(name);
        const QString promised = promises.takeFirst();
        const QString hidden = QLatin1Char('.') + (extension.isEmpty() ? promised.section(QLatin1Char('/'), -1)
                                                                       : stringByReplacingExtension(
                                                                             promised.section(QLatin1Char('/'), -1),
                                                                             extension));
        const QString target = folder + QLatin1Char('/') + hidden;
        if (fileSystem.moveItem(folder + QLatin1Char('/') + name, target))
            kept.append(target);
    }
    return kept;
}
