// Feeds any bytes to the RTF reader, one unit a byte as the reader takes its
// input, into a clip document (no second pass) and into a note's working
// document (a text-only second pass after malformed input), the latter as the
// text of an RTFD package that holds one picture, a.png. Whatever the reader
// answers, the document it leaves must pass the checks a reader makes before
// it hands a document over.

#include "FuzzSupport.h"
#include "TestHost.h"
#include "document/document.h"
#include "lumx/lumxReadCheck.h"
#include "rtf/rtfReader.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstdint>

namespace {

// A package folder with one picture, made once for the whole run.
QString PackageFolder()
{
    static QTemporaryDir folder;
    static const bool made = [] {
        QImage picture(2, 2, QImage::Format_RGB32);
        picture.fill(Qt::red);
        return folder.isValid() && picture.save(folder.filePath(QStringLiteral("a.png")), "PNG");
    }();
    return made ? folder.path() : QString();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QuietLog();
    static TestHost host;
    static const bool started = [] {
        SetLumaretHost(&host);
        return true;
    }();
    (void)started;

    const QString rtf = QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const int32_t docType : {kDocClip, kDocMove}) {
        LumaretDocPtr document = NewLumaretDoc(docType);
        QString error;
        ImportRtf(document.get(), rtf, 0, false, docType == kDocMove ? PackageFolder() : QString(), &error);
        Check(LumxDocumentIsSound(document.get()));
    }
    return 0;
}
