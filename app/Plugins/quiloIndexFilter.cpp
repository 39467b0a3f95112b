// The desktop search index's filter for notebook files: prints what the index
// is to learn of one notebook as an HTML document on the standard output.
// A file it can't read gives a message on the standard error and exit code 1;
// the indexer then goes on with its other files.
//
//     quilo-index-filter <notebook file>

#include "QuiloImporter.h"
#include "indexFilterDocument.h"

#include <QFile>
#include <QString>

#include <cstdio>
#include <optional>

namespace {

constexpr int kUnreadable = 1;
constexpr int kUsageError = 2;

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fputs("usage: quilo-index-filter <notebook file>\n", stderr);
        return kUsageError;
    }
    const QString path = QFile::decodeName(argv[1]);
    QString why;
    const std::optional<NotebookMetadata> metadata = GetMetadataForFile(path, &why);
    if (!metadata) {
        std::fprintf(stderr, "quilo-index-filter: %s: %s\n", argv[1], why.toLocal8Bit().constData());
        return kUnreadable;
    }
    const QByteArray html = IndexDocumentHtml(*metadata);
    if (std::fwrite(html.constData(), 1, size_t(html.size()), stdout) != size_t(html.size()) ||
        std::fflush(stdout) != 0) {
        std::perror("quilo-index-filter: can't write the document");
        return kUnreadable;
    }
    return 0;
}
