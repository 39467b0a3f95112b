/*
 * Supplies the texts and bytes that benchmarks run on, from two sources. Text read from the
 * machine, gzipped changelogs and licence files, is decoded as UTF-8 and has its control
 * characters blanked, so it varies with what is installed. Generated text comes from a random
 * generator with a fixed seed, so each run gets the same words, and a running index handed to the
 * word makers keeps those words distinct. Texts built to a length are cut to one unit less and
 * then closed with a line end.
 */
#include "bench_lumaretInputs.h"

#include "bench_lumaretTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <zlib.h>

#include <algorithm>
#include <iterator>
#include <random>

QByteArray Gunzipped(const QString &path)
{
    QByteArray bytes;
    gzFile file = gzopen(path.toLocal8Bit().constData(), "rb");
    if (!file)
        return bytes;
    char buffer[1 << 16];
    int read = 0;
    // gzread answers 0 at the end and -1 on an error. Both stop the loop, so a damaged file yields
    // the chunks read before the error.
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
    // The order decides which changelogs ChangelogText reads before it has enough, so it is fixed
    // here over the whole paths.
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
    // The index in base 26, lowest digit first: 27 gives "bbaa". The fixed length of this tail
    // keeps words apart whatever letters precede it, for 26^4 = 456,976 indexes.
    for (int digit = 0; digit < 4; ++digit, index /= 26)
        word += QChar(char16_t(u'a' + index % 26));
    return word;
}

// A made-up word that no other index gives: syllables of a consonant and a
// vowel (some of them accented), the index's own three syllables first.
QString MadeUpWord(uint32_t index, std::mt19937 &random)
{
    static const char16_t kConsonants[] = u"bcdfghjklmnpqrstvwxz";
    static const char16_t kVowels[] = u"aeiouy\u00E9\u00E8\u00F6\u00FC";
    // std::size counts the literal's closing null, which must not be picked as a letter.
    constexpr uint32_t kConsonantCount = std::size(kConsonants) - 1;
    constexpr uint32_t kVowelCount = std::size(kVowels) - 1;
    QString word;
    const auto addSyllable = [&](uint32_t syllable) {
        word += QChar(kConsonants[syllable % kConsonantCount]);
        word += QChar(kVowels[syllable / kConsonantCount % kVowelCount]);
    };
    // 20 consonants and 10 vowels make 200 syllables, so three of them tell 8,000,000 indexes
    // apart. Index 205 gives "ha", then 1 gives "ca" and 0 gives "ba": "hacaba".
    for (int syllable = 0; syllable < 3; ++syllable, index /= kConsonantCount * kVowelCount)
        addSyllable(index);
    for (uint32_t syllables = random() % 4; syllables > 0; --syllables)
        addSyllable(random());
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
    // Leaves room for the line end. Where the changelogs run short nothing is cut and the result
    // is shorter than asked, a lone line end if there are none.
    text.truncate(units - 1);
    ShowControlsAsSpaces(&text);
    text += QLatin1Char('\n');
    return text;
}

QString InstalledLicencesText()
{
    const QDir folder(QStringLiteral("/usr/share/common-licenses"));
    QString text;
    // Links are passed over, since one that points to another file here would repeat its text.
    for (const QFileInfo &file : folder.entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::Name)) {
        QFile licence(file.filePath());
        if (licence.open(QIODevice::ReadOnly))
            text += JoinedLines(QString::fromUtf8(licence.readAll()).trimmed()) + QLatin1Char('\n');
    }
    ShowControlsAsSpaces(&text);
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

QString MadeUpProseText(int32_t units)
{
    std::mt19937 random(83);
    QString text;
    text.reserve(units);
    // Runs on across sentences and paragraphs; restarting it would repeat words.
    uint32_t index = 0;
    while (text.size() < units) {
        for (uint32_t sentences = 2 + random() % 6; sentences > 0; --sentences) {
            const uint32_t words = 4 + random() % 14;
            for (uint32_t word = 0; word < words; ++word) {
                QString made = MadeUpWord(index++, random);
                if (word == 0)
                    made[0] = made[0].toUpper();
                text += made;
                if (word + 1 == words)
                    text += random() % 5 == 0 ? QStringLiteral("? ") : QStringLiteral(". ");
                else if (random() % 6 == 0)
                    text += QStringLiteral(", ");
                else if (random() % 25 == 0)
                    text += QLatin1Char('-');
                else
                    text += QLatin1Char(' ');
            }
        }
        // The last sentence left a mark and a space. That space becomes the line end, closing a
        // paragraph of 2 to 7 sentences of 4 to 17 words.
        text.back() = QLatin1Char('\n');
    }
    text.truncate(units - 1);
    text += QLatin1Char('\n');
    return text;
}
