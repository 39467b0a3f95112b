// Feeds any bytes to the Macintosh Word 3-5 reader as the whole file. Whatever
// the reader answers, the document it leaves must pass the checks a reader
// makes before it hands a document over.

#include "FuzzSupport.h"
#include "TestHost.h"
#include "document/document.h"
#include "lumx/lumxReadCheck.h"
#include "word/word5Reader.h"

#include <cstdint>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QuietLog();
    static TestHost host;
    static const bool started = [] {
        SetLumaretHost(&host);
        return true;
    }();
    (void)started;
    if (size > std::numeric_limits<uint32_t>::max())
        return 0;

    LumaretDocPtr document = NewLumaretDoc(kDocMove);
    QString message;
    ReadWord5Document(document.get(), data, uint32_t(size), &message);
    Check(LumxDocumentIsSound(document.get()));
    return 0;
}
