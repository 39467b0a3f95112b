// Feeds any bytes to the XML reader, as UTF-8 data or as raw UTF-16 text, and
// drives every kind of navigation over what it finds. The reader must never
// read outside its text, loop, or answer anything longer than its input.

#include "BWXmlDecoder.h"
#include "FuzzSupport.h"

#include <cstdint>
#include <cstring>

namespace {

BWXmlKeyTable SmallTable()
{
    BWXmlKeyTable table;
    const char *names[] = {"a", "b", "c", "item", "svg", "root", "run", "text"};
    int32_t key = 1;
    for (const char *name : names)
        table.insert(QString::fromLatin1(name), key++);
    return table;
}

// Reads the whole text with the settings and navigation the bits ask for.
void Exercise(std::unique_ptr<BWXmlDecoder> decoder, qsizetype textSize, uint32_t bits)
{
    if (!decoder)
        return;
    decoder->setAllowNumericTags(bits & 1);
    decoder->setAllowSpaceInAttr(bits & 2);
    if (bits & 4)
        decoder->setKeyDecoder(SmallTable());

    const QStringList values = {QStringLiteral("one"), QStringLiteral("Two")};
    int64_t events = 0;
    while (decoder->getNextTag()) {
        Check(++events <= textSize);
        Check(decoder->value().size() <= textSize);
        (void)decoder->integerValue();
        (void)decoder->longValue();
        (void)decoder->decodeValue();
        (void)decoder->decodeValueFromValues(values);
        (void)decoder->integerAttributeForTag(u"a");
        for (const BWXmlAttribute &attribute : decoder->attributes())
            Check(attribute.value.size() <= textSize);
        if (!decoder->startTag() || decoder->endTag())
            continue;
        switch ((bits >> (8 + events % 8 * 3)) & 7) {
        case 0: {
            BWXmlAttributes attributes;
            QString value;
            Check(decoder->followingTagWithAttributes(&attributes, &value).size() <= textSize);
            break;
        }
        case 1:
            decoder->skipTag();
            break;
        case 2:
            decoder->unskipTag(decoder->skipTag());
            break;
        case 3:
            Check(decoder->extractTag().size() <= textSize);
            break;
        case 4:
            decoder->coalesceMixedContent();
            // Pieces are joined by at most one space each.
            Check(decoder->value().size() <= textSize * 2);
            break;
        default:
            break;
        }
    }
    if (bits & 8)
        decoder->skipToTag(QStringLiteral("item"));
    (void)decoder->isDone();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QuietLog();
    BWXmlDecoder::allowUnknownValues(true);

    // Settings and navigation come from a hash of the input, so that seeds
    // stay plain XML files and every mutation tries other paths.
    uint64_t hash = 14695981039346656037ULL;
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 1099511628211ULL;

    // As UTF-8 data...
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    Exercise(BWXmlDecoder::create(bytes), bytes.size(), uint32_t(hash));
    // ...and as UTF-16 text, unpaired surrogates and all.
    QString text(qsizetype(size / 2), Qt::Uninitialized);
    std::memcpy(text.data(), data, size / 2 * 2);
    Exercise(BWXmlDecoder::create(text), text.size(), uint32_t(hash >> 32));
    return 0;
}
