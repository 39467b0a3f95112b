// Feeds any bytes to the reader of the engine's text format as a note's text.
// A text it takes must be a sound document: written again and read again it
// gives the same text, and the second writing equals the first.

#include "FuzzSupport.h"
#include "TestHost.h"
#include "document/document.h"
#include "lumx/lumxKeys.h"
#include "lumx/lumxReadCheck.h"
#include "lumx/lumxReader.h"
#include "lumx/lumxWriter.h"
#include "document/textFetch.h"

#include <cstdint>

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

    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    LumaretDocPtr document = NewLumaretDoc(kDocClip);
    QString error;
    if (!ImportLumx(document.get(), text, &error))
        return 0;
    Check(LumxDocumentIsSound(document.get()));

    const std::optional<QString> written = ExtractV2Xml(document.get(), nullptr, &error);
    Check(written.has_value());
    LumaretDocPtr again = NewLumaretDoc(kDocClip);
    Check(ImportLumx(again.get(), *written, &error));
    Check(RawTextString(again.get(), 0, again->documentLength)
          == RawTextString(document.get(), 0, document->documentLength));
    const std::optional<QString> rewritten = ExtractV2Xml(again.get(), nullptr, &error);
    Check(rewritten == written);
    return 0;
}
