// Feeds any bytes, as a saved e-mail message, to the e-mail reader and opens
// them into a working document, as plain e-mail and as formatted e-mail
// (chosen by the first byte's lowest bit). Whatever the reader makes of them,
// the document must pass the checks a reader makes before it hands a document
// over.

#include "FuzzGuiApplication.h"
#include "FuzzSupport.h"
#include "TestHost.h"
#include "document/document.h"
#include "host/engineState.h"
#include "host/lumaretConfig.h"
#include "lumx/lumxReadCheck.h"
#include "openIntoDoc.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QuietLog();
    static TestHost host;
    static QTemporaryDir *folder = nullptr;
    static const bool started = [] {
        SetLumaretHost(&host);
        // The rich-text reader measures fonts, which needs a GUI application.
        StartGuiApplication();
        folder = new QTemporaryDir;
        return true;
    }();
    (void)started;
    if (size == 0)
        return 0;

    g_lumaretConfig.plainEmail = data[0] & 1;
    const QString path = folder->filePath(QStringLiteral("message.eml"));
    QFile file(path);
    Check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(reinterpret_cast<const char *>(data + 1), qint64(size - 1));
    file.close();

    LumaretDocPtr document = NewLumaretDoc(kDocMove);
    FileTypeCode code = kFileTypeEmail;
    OpenIntoLumaretDoc(document.get(), path, &code);
    Check(LumxDocumentIsSound(document.get()));
    return 0;
}
