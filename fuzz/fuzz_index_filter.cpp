// Feeds any bytes to the index filter's element readers, as element XML of a
// version-3 notebook (a section, page or note read alone) and of a version-2
// section (its pages and zidir inside, inline RTF included), and as the text
// of a text note; then as a whole notebook file of either version, through
// the plug-ins' readers of containers and compound files. Whatever they
// read, the authors they gather are distinct.

#include "FuzzSupport.h"

#include "BWXmlDecoder.h"
#include "QuiloImporter.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>
#include <optional>

namespace {

void ExtractElement(const QByteArray &bytes, bool version3)
{
    const std::unique_ptr<BWXmlDecoder> decoder = BWXmlDecoder::create(bytes);
    if (!decoder || !decoder->getNextTag())
        return;
    ImporterContext context;
    context.version3 = version3;
    const QString &tag = decoder->xmlTag();
    if (tag == QLatin1String("section"))
        _ExtractSection(*decoder, context);
    else if (tag == QLatin1String("page"))
        _ExtractPage(*decoder, context);
    else if (tag == QLatin1String("note"))
        _ExtractNote(*decoder, context);
    Check(context.authors.removeDuplicates() == 0);
}

// A notebook file of the extension with the bytes, read as the filter reads it.
void ReadAsFile(const QByteArray &bytes, const char *extension)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("input.") + QLatin1String(extension));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return;
    file.close();
    if (const std::optional<NotebookMetadata> metadata = GetMetadataForFile(path))
        Check(metadata->creator == kNotebookCreator);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QuietLog();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    ExtractElement(bytes, true);
    ExtractElement(bytes, false);
    ImporterContext lumx;
    _ExtractLumx(bytes, lumx);
    ReadAsFile(bytes, "HFquilo3");
    ReadAsFile(bytes, "HFquilo2");
    return 0;
}
