// Feeds any bytes to the Word 97-2003 reader as a whole file. Whatever the
// reader answers, the document it leaves must pass the checks a reader makes
// before it hands a document over, and the shared import state must be over.

#include "FuzzSupport.h"
#include "TestHost.h"
#include "document/document.h"
#include "lumx/lumxReadCheck.h"
#include "word/word97Reader.h"
#include "word/wordImportState.h"

#include <QByteArrayView>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QuietLog();
    static TestHost host;
    static const bool started = [] {
        SetLumaretHost(&host);
        return true;
    }();
    (void)started;

    LumaretDocPtr document = NewLumaretDoc(kDocMove);
    QString error;
    ReadWord6Document(document.get(), QByteArrayView(data, qsizetype(size)), &error);
    Check(LumxDocumentIsSound(document.get()));
    Check(document->importing == 0 && CurrentWordImport().document == nullptr);
    return 0;
}
