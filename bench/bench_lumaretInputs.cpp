#include "bench_lumaretInputs.h"

#include <QDir>
#include <QStringList>

#include <zlib.h>

#include <algorithm>
#include <random>

QByteArray Gunzipped(const QString &path)
{
    QByteArray bytes;
    gzFile file = gzopen(path.toLocal8Bit().constData(), "rb");
    if (!file)
        return bytes;
    char buffer[1 << 16];
    int read = 0;
    while ((read = gzread(file, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, read);
    gzclose(file);
    return bytes;
}

namespace {

QStringList ChangelogPaths()
{
    QStringList paths;
    const QDir docs(QStringLiteral("/usr/share/doc"));
    for (const QString &package : docs.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDir folder(docs.filePath(package));
        for (const QString &name : folder.entryList({QStringLiteral("changelog*.gz")}, QDir::Files))
            paths.append(folder.filePath(name));
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

// The text's control characters but line ends and tabs become spaces: some
// of them are the engine's structure marks.
void ShowControlsAsSpaces(QString *text)
{
    for (QChar &unit : *text) {
        if (unit.unicode() < 0x20 && unit != QLatin1Char('\n') && unit != QLatin1Char('\t'))
            unit = QLatin1Char(' ');
    }
}

// A word that no other index gives: letters before the index's own four.
QString UniqueWord(uint32_t index, std::mt19937 &random)
{
    QString word;
    for (uint32_t letters = random() % 7; letters > 0; --letters)
        word += QChar(char16_t(u'a' + random() % 26));
    for (int digit = 0; digit < 4; ++digit, index /= 26)
        word += QChar(char16_t(u'a' + index % 26));
    return word;
}

} // namespace

QString ChangelogText(int32_t units)
{
    QString text;
    for (const QString &path : ChangelogPaths()) {
        if (text.size() >= units)
            break;
        text += QString::fromUtf8(Gunzipped(path));
    }
    text.truncate(units - 1);
    ShowControlsAsSpaces(&text);
    text += QLatin1Char('\n');
    return text;
}

QString UniqueWordsText(int32_t units)
{
    std::mt19937 random(61);
    QString text;
    text.reserve(units);
    for (uint32_t index = 0; text.size() < units; ++index) {
        text += UniqueWord(index, random);
        text += index % 97 == 96 ? QLatin1Char('\n') : QLatin1Char(' ');
    }
    text.truncate(units - 1);
    text += QLatin1Char('\n');
    return text;
}
