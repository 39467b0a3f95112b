// Writes any text through the XML writer, as attribute values and as element
// values, and reads it back: the reader must find every value exactly as the
// escaping rule leaves it, and the document must read to its end.

#include "BWXmlDecoder.h"
#include "BWXmlEncoder.h"
#include "FuzzSupport.h"
#include "bwHtmlEscaping.h"

#include <cstdint>
#include <cstring>

namespace {

// What a value becomes once written and read back.
QString AsReadBack(const QString &text)
{
    return BWXmlDecoder::decodeEscapes(createEscapedStringForHtml(text));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QuietLog();

    // The input as UTF-16, cut into values at every U+0000.
    QString text(qsizetype(size / 2), Qt::Uninitialized);
    std::memcpy(text.data(), data, size / 2 * 2);
    const QStringList values = text.split(QChar(0));

    BWXmlEncoder encoder;
    encoder.openTag(QStringLiteral("root"));
    for (const QString &value : values) {
        if (!value.isEmpty())
            encoder.addAttribute(QStringLiteral("v"), value);
        encoder.addTag(QStringLiteral("run"), value);
    }
    encoder.closeTag(QStringLiteral("root"));

    std::unique_ptr<BWXmlDecoder> decoder = BWXmlDecoder::create(encoder.xml());
    Check(decoder != nullptr);
    Check(decoder->getNextTag() && decoder->xmlTag() == QLatin1String("root") && decoder->level() == 1);
    for (const QString &value : values) {
        Check(decoder->getNextTag());
        Check(decoder->xmlTag() == QLatin1String("run") && decoder->startTag() && decoder->endTag());
        const QString expected = AsReadBack(value);
        Check(decoder->value() == expected || (expected.isEmpty() && decoder->value().isEmpty()));
        if (!value.isEmpty())
            Check(decoder->stringAttributeForTag(u"v") == expected);
    }
    Check(decoder->getNextTag() && decoder->endTag() && decoder->level() == 0);
    Check(!decoder->getNextTag() && decoder->error().isNull());
    return 0;
}
