#include "html/htmlWriter.h"

#include "BWArray.h"
#include "BWArrayCP.h"
#include "bwKernelGraphics.h"
#include "bwHtmlSupport.h"
#include "bwLog.h"
#include "html/htmlWriterState.h"
#include "knots/knot.h"
#include "knots/pictureObjects.h"
#include "knots/pictureRecords.h"
#include "panes/display.h"
#include "properties/fontNames.h"
#include "styles/style.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QSaveFile>

namespace {

// Text without a span of its own shows the Normal style's characters in the
// default font at 11 points: the host page's font, or the first of the list.
void SetUp(HtmlWriterState &state, LumaretDoc *document, bool hosted)
{
    state.document = document;
    state.pane = WholeDocumentPane(document);
    PropertyRecord reference = StoredRecordAt(document, StyleEntryAt(document, 0).secondFormatting);
    reference.props.charProps.fontIndex =
        hosted && g_systemFont ? uint16_t(IndexOfFont(g_systemFont->family())) : uint16_t(0);
    reference.props.charProps.quarto = 44;
    state.referenceChar = reference;
    state.referenceCharClass = _ClassIndexFor(state, reference);
}

void EmitBody(HtmlWriterState &state)
{
    LumaretDoc *document = state.document;
    _EmitRange(state, KnotLimitCp(document, 0), document->userLength);
    _CloseLists(state);
}

// Whether a picture knot of the text shows an image, which the page names.
bool DocumentHasPictures(LumaretDoc *document)
{
    const auto &kinks = document->knots;
    for (uint64_t i = 0; i < kinks->count(); ++i) {
        const KinkEntry kink = kinks.valueAt(i);
        if (kink.knotType != kKnotPicture || !document->pictureInfos || kink.value >= document->pictureInfos->count())
            continue;
        const LumaretImage *image = ObjectImage(document->pictureInfos->valueAt<PictureEntry>(kink.value).image);
        if (image && !image->image().isNull())
            return true;
    }
    return false;
}

bool WritePage(const QString &path, const QString &page, QString *error)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(page.toUtf8()) >= 0 && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

bool MakeFolder(const QString &path, QString *error)
{
    if (QFileInfo::exists(path)) {
        if (error)
            *error = QStringLiteral("\"%1\" already exists.").arg(QFileInfo(path).fileName());
        return false;
    }
    if (QDir().mkdir(path))
        return true;
    if (error)
        *error = QStringLiteral("The folder \"%1\" could not be made.").arg(QFileInfo(path).fileName());
    return false;
}

// The page: head, the body, the classes in the head's style element. The
// sheet stands bare, not inside a comment: readers of XML and Qt's reader
// would skip it there, and nothing in it can end the element.
QString AssemblePage(const HtmlWriterState &state, const QString &title)
{
    QString page = CreateHtmlPageHead(true);
    page += state.output;
    page += QLatin1String("</body>\n</html>\n");
    // A bookmark's links stay on this page.
    for (const HtmlLinkEntry &link : *state.links)
        page.replace(QStringLiteral("%1%2#").arg(QLatin1String(kHtmlLinkPlaceholder)).arg(link.linkNumber),
                     QStringLiteral("#"));
    const qsizetype insertion = page.indexOf(QLatin1String("\t</style>"));
    BW_ASSERT(insertion >= 0, "CSS insertion point not found");
    if (insertion >= 0)
        page.insert(insertion, _CssForDocument(state, true));
    FinishHtmlPage(page, title + QLatin1String(".html"), false);
    return page;
}

} // namespace

bool SaveToHTML(LumaretDoc *document, const QString &path, const QString &title, QString *error)
{
    HtmlWriterState state;
    std::vector<HtmlLinkEntry> links;
    state.links = &links;
    state.error = error;
    SetUp(state, document, false);
    const bool pictures = DocumentHasPictures(document);
    QString pagePath = path;
    if (pictures) {
        const QFileInfo info(path);
        const QString folder = info.dir().filePath(info.completeBaseName());
        if (!MakeFolder(folder, error))
            return false;
        state.imagesFolder = QDir(folder).filePath(QStringLiteral("images"));
        if (!MakeFolder(state.imagesFolder, error))
            return false;
        pagePath = QDir(folder).filePath(QStringLiteral("index.html"));
    }
    EmitBody(state);
    if (!state.success)
        return false;
    QString name = title;
    if (name.isEmpty()) {
        BW_ASSERT_FAILED("Need file name");
        name = QFileInfo(path).completeBaseName();
    }
    return WritePage(pagePath, AssemblePage(state, name), error);
}

bool HostedSaveToHTML(LumaretDoc *document, QString *body, QString *css, std::vector<HtmlLinkEntry> *links,
                      const QString &imagesFolder, int32_t documentNumber, const HtmlHost &host, QString *error)
{
    HtmlWriterState state;
    state.links = links;
    state.pageIndex = -1;
    state.imagesFolder = imagesFolder;
    state.host = &host;
    state.error = error;
    state.documentNumber = documentNumber;
    SetUp(state, document, true);
    EmitBody(state);
    *css += _CssForDocument(state, false);
    *body += state.output;
    return state.success;
}
