// Feeds any bytes to the simple readers of files opened into text, the first
// byte choosing which: 0 plain text, 1 a property list (".plist"), 2 an OPML
// outline; the rest is the file. Whatever they read, the document must pass
// the checks a reader makes before it hands a document over.

#include "FuzzSupport.h"
#include "TestHost.h"
#include "document/document.h"
#include "import/opmlImport.h"
#include "import/plainTextImport.h"
#include "lumx/lumxReadCheck.h"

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
        folder = new QTemporaryDir;
        return true;
    }();
    (void)started;
    if (size == 0)
        return 0;

    static const char *const kNames[] = {"text.txt", "list.plist", "outline.opml"};
    const int reader = data[0] % 3;
    const QString path = folder->filePath(QLatin1String(kNames[reader]));
    QFile file(path);
    Check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(reinterpret_cast<const char *>(data + 1), qint64(size - 1));
    file.close();

    LumaretDocPtr document = NewLumaretDoc(kDocMove);
    QString message;
    if (reader == 2)
        _OpenOpml(document.get(), path);
    else
        _OpenPlainText(document.get(), path, &message);
    Check(LumxDocumentIsSound(document.get()));
    return 0;
}
