#include "EngineTest.h"
#include "RtfDocuments.h"

#include "TestDocuments.h"

#include "document/document.h"
#include "rtf/rtfWriter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace RtfPeersTests {

namespace {

// RTF that other programs saved from one source (tests/fixtures/rtf/peers.fodt,
// by make-peer-fixtures.sh there): Greek, Cyrillic, CJK, emoji, a tab, a line
// break and a page break.
const char *const kPeerFixtures[] = {"peers-libreoffice.rtf", "peers-pandoc.rtf"};

QString FixturePath(const char *name)
{
    return QStringLiteral(QUILO_FIXTURES_DIR "/rtf/") + QLatin1String(name);
}

// unrtf's own text format writes every character outside ASCII as "?"; its
// configuration says how to write them instead, here as numeric references.
bool WriteUnrtfTextConfig(const QString &folder)
{
    QFile system(QStringLiteral("/usr/share/unrtf/text.conf"));
    QFile own(folder + QStringLiteral("/text.conf"));
    if (!system.open(QIODevice::ReadOnly) || !own.open(QIODevice::WriteOnly))
        return false;
    own.write(system.readAll());
    own.write("unisymbol_print\n\t&#%;\n");
    // The named characters, which the text format leaves out.
    own.write("chars.endash\n\t&#8211;\nchars.emdash\n\t&#8212;\nchars.left_quote\n\t&#8216;\n"
              "chars.right_quote\n\t&#8217;\nchars.left_dbl_quote\n\t&#8220;\nchars.right_dbl_quote\n\t&#8221;\n"
              "chars.bullet\n\t&#8226;\nchars.nonbreaking_space\n\t&#160;\n");
    return true;
}

// The lines unrtf prints for the file, below the rule that ends its header.
QStringList UnrtfLines(const QString &unrtf, const QString &configFolder, const QString &path)
{
    QProcess process;
    process.start(unrtf, {QStringLiteral("--quiet"), QStringLiteral("-P"), configFolder, QStringLiteral("--text"), path});
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        return {};
    QString text = QString::fromUtf8(process.readAllStandardOutput());
    static const QRegularExpression reference(QStringLiteral("&#(\\d+);"));
    QRegularExpressionMatch match;
    for (qsizetype at = 0; (at = text.indexOf(reference, at, &match)) >= 0; ++at)
        text.replace(at, match.capturedLength(), QChar(char16_t(match.captured(1).toUInt())));
    QStringList lines = text.split(QLatin1Char('\n'));
    const qsizetype rule = lines.indexOf(QStringLiteral("-----------------"));
    lines = lines.mid(rule + 1);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Our paragraphs as unrtf's text format prints them: a line or page break
// ends a line, and a tab is spaces up to the next multiple of eight
// characters of its paragraph, then a line end.
QStringList AsUnrtfLines(const std::u16string &body)
{
    QStringList lines;
    QString text = QString::fromStdU16String(body);
    text.replace(QChar(0x000B), QLatin1Char('\n')).replace(QChar(0x000C), QLatin1Char('\n'));
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (const QString &paragraph : paragraphs.mid(0, paragraphs.size() - 1)) {
        QString line;
        qsizetype column = 0;
        for (const QChar unit : paragraph) {
            if (unit == QChar(0x2028)) {
                lines.append(line);
                line.clear();
            } else if (unit == QLatin1Char('\t')) {
                const qsizetype spaces = 8 - column % 8;
                lines.append(line + QString(spaces, QLatin1Char(' ')));
                line.clear();
                column += spaces;
            } else {
                line += unit;
                ++column;
            }
        }
        lines.append(line);
    }
    return lines;
}

} // namespace

using RtfPeersTest = EngineTest;

TEST_F(RtfPeersTest, TextAgreesWithUnrtfParagraphByParagraph)
{
    const QString unrtf = QStandardPaths::findExecutable(QStringLiteral("unrtf"));
    if (unrtf.isEmpty())
        GTEST_SKIP() << "unrtf is not installed (scripts/install-deps.sh installs it)";
    QTemporaryDir configFolder;
    ASSERT_TRUE(WriteUnrtfTextConfig(configFolder.path()));
    for (const char *fixture : kPeerFixtures) {
        SCOPED_TRACE(fixture);
        QFile file(FixturePath(fixture));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        LumaretDocPtr document = NewLumaretDoc(kDocMove);
        const RtfReading reading = ReadRtfInto(document.get(), file.readAll());
        EXPECT_TRUE(reading.ok);
        EXPECT_EQ(reading.message, QString());

        const QStringList ours = AsUnrtfLines(reading.text);
        const QStringList peers = UnrtfLines(unrtf, configFolder.path(), FixturePath(fixture));
        ASSERT_FALSE(peers.isEmpty());
        for (qsizetype i = 0; i < std::max(ours.size(), peers.size()); ++i)
            EXPECT_EQ(ours.value(i), peers.value(i)) << "line " << i;
    }
}

// What we write, unrtf reads as our text, every script and escape included.
TEST_F(RtfPeersTest, UnrtfReadsOurTextAsWeWroteIt)
{
    const QString unrtf = QStandardPaths::findExecutable(QStringLiteral("unrtf"));
    if (unrtf.isEmpty())
        GTEST_SKIP() << "unrtf is not installed (scripts/install-deps.sh installs it)";
    QTemporaryDir folder;
    ASSERT_TRUE(WriteUnrtfTextConfig(folder.path()));
    LumaretDocPtr document = DocumentFromMarkup(u"Greek \u03BA\u03B1\u03BB\u03B7\u03BC\u03AD\u03C1\u03B1\t"
                                                u"\u0440\u0443\u0441\u0441\u043A\u0438\u0439 \u4E2D\u6587 \uAC00\uD55C\n"
                                                u"{braces} and \\ back\u2028slash, caf\u00E9 \u2013 \u201Cquoted\u201D\n",
                                                kDocMove);
    const QString path = folder.path() + QStringLiteral("/ours.rtf");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ExportRtf({document.get(), 0, document->userLength}, QString(), 0).toLatin1());
    file.close();

    const QStringList ours = AsUnrtfLines(BodyText(document.get()));
    const QStringList peers = UnrtfLines(unrtf, folder.path(), path);
    ASSERT_FALSE(peers.isEmpty());
    for (qsizetype i = 0; i < std::max(ours.size(), peers.size()); ++i)
        EXPECT_EQ(ours.value(i), peers.value(i)) << "line " << i;
}

} // namespace RtfPeersTests
