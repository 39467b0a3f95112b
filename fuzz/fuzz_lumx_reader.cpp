// Feeds any bytes to the reader of the engine's text format: as a note's text,
// as a pasteboard item (by the parity of the size), or, for an input that
// begins with "package\n", as a package whose parts follow one another
// separated by "\n--\n": "structure.xml", "format.xml", "document.txt", then
// the picture files "Images/0.png", "Images/1.png"... A document it takes must
// be sound: written again and read again it gives the same text, and the
// second writing equals the first. Pictures by path open only regular files of
// limited size, so named devices and FIFOs cannot stall a run.

#include "FuzzSupport.h"
#include "TestHost.h"
#include "document/document.h"
#include "lumx/lumxKeys.h"
#include "lumx/lumxReadCheck.h"
#include "lumx/lumxReader.h"
#include "lumx/lumxWriter.h"
#include "document/textFetch.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

namespace {

const QByteArray kPackageStart("package\n");
const QByteArray kPartSeparator("\n--\n");

// The folder of the package each package input is written to.
const QString &PackagePath()
{
    static QTemporaryDir folder;
    static const QString path = folder.filePath(QStringLiteral("fuzz.HFscrivo"));
    return path;
}

void WritePart(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

// Lays the parts out as a package (a few pictures at most); answers its path.
QString WritePackage(const QByteArray &input)
{
    constexpr qsizetype kMostFiles = 8;
    const QString &path = PackagePath();
    QDir(path).removeRecursively();
    QDir().mkpath(path + QStringLiteral("/Images"));
    QList<QByteArray> files;
    for (qsizetype from = kPackageStart.size(); files.size() < kMostFiles;) {
        const qsizetype at = input.indexOf(kPartSeparator, from);
        files.append(input.mid(from, at < 0 ? -1 : at - from));
        if (at < 0)
            break;
        from = at + kPartSeparator.size();
    }
    const QStringList names = {QStringLiteral("structure.xml"), QStringLiteral("format.xml"),
                               QStringLiteral("document.txt")};
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString name = i < names.size() ? names[i] : QStringLiteral("Images/%1.png").arg(i - names.size());
        WritePart(path + u'/' + name, files[i]);
    }
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QuietLog();
    static TestHost host;
    static const bool started = [] {
        SetLumaretHost(&host);
        CreateLumaretXmlDecoder();
        return true;
    }();
    (void)started;

    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    LumaretDocPtr document = NewLumaretDoc(kDocClip);
    QString error;
    if (input.startsWith(kPackageStart)) {
        if (!ReadNativeFile(document.get(), WritePackage(input), &error))
            return 0;
    } else {
        const LumxOrigin origin = size % 2 ? LumxOrigin::kPasteboard : LumxOrigin::kStored;
        if (!ImportLumx(document.get(), QString::fromUtf8(input), origin, &error))
            return 0;
    }
    Check(LumxDocumentIsSound(document.get()));

    const std::optional<QString> written = ExtractV2Xml(document.get(), nullptr, &error);
    Check(written.has_value());
    LumaretDocPtr again = NewLumaretDoc(kDocClip);
    Check(ImportLumx(again.get(), *written, LumxOrigin::kStored, &error));
    Check(RawTextString(again.get(), 0, again->documentLength)
          == RawTextString(document.get(), 0, document->documentLength));
    const std::optional<QString> rewritten = ExtractV2Xml(again.get(), nullptr, &error);
    Check(rewritten == written);
    return 0;
}
