/*
 * Exports the current page, its section, its notebook or all open notebooks to a folder in a
 * chosen format. The constructor restores the last choices from the user defaults, and
 * changeFormat() and changeScope() keep the two choices compatible as the user clicks. ok() stores
 * the choices, makes sure the folder exists and passes everything to exportWith(), which calls
 * ExportOne() once, or once for each visible notebook window. ExportOne() then picks the exporter
 * for the format. The destination folder is also held in g_exportPath, which is read ahead of the
 * defaults.
 */
#include "DialogControllers/NBExportDialog.h"

#include "BWAlertService.h"
#include "BWError.h"
#include "BWFileSystem.h"
#include "Controllers/NBNotebookManager.h"
#include "Core/fileSupport.h"
#include "DialogControllers/NBNewTemplateDialog.h"
#include "Model/NBNotebook.h"
#include "Model/NBNotebookParts.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "OtherSources/exportArchive.h"
#include "OtherSources/exportDocuments.h"
#include "OtherSources/exportFiles.h"
#include "OtherSources/exportHtml.h"
#include "UserDefaults.h"
#include "Workspace.h"
#include "bwBundleIdentifier.h"
#include "bwLog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <QVBoxLayout>

#include <optional>

namespace {

const QString kExportPathKey = QStringLiteral("hfquilo.exportPath");
const QString kExportFormatKey = QStringLiteral("hfquilo.exportFormat");
const QString kExportScopeKey = QStringLiteral("hfquilo.exportScope");
const QString kExportShowKey = QStringLiteral("hfquilo.exportShow");

// The destination folder of the sheets until the program quits.
std::optional<QString> g_exportPath;

QVariant StoredChoice(const QString &key)
{
    return platform::UserDefaultsObject(BundleIdentifier(), key);
}

void StoreChoice(const QString &key, const QVariant &value)
{
    platform::SetUserDefaultsObject(BundleIdentifier(), key, value);
}

// The format's value becomes the button id, so the order of the table affects the display and the
// fallback choice, not what is stored. Labels are read as Latin-1.
struct FormatCell {
    ExportFormat format;
    const char *label;
};

// The formats offered, in order.
const FormatCell kFormatCells[] = {
    {ExportFormat::FilesPicturesInside, "Folder of notes, pictures inside text notes"},
    {ExportFormat::FilesPicturesApart, "Folder of notes, pictures as separate files"},
    {ExportFormat::Html, "HTML folder"},
    {ExportFormat::PdfPerPage, "PDF file per page"},
    {ExportFormat::RtfPerPage, "RTF file per page"},
    {ExportFormat::RtfdPerPage, "RTFD package per page"},
    {ExportFormat::TextPerPage, "Plain text file per page"},
    {ExportFormat::OneRtf, "One RTF document"},
    {ExportFormat::OnePdf, "One PDF file"},
    {ExportFormat::Archive, "Archive of the page or section"},
    {ExportFormat::Template, "Page or notebook template"},
};

// A row's position is its button id, which exportScope() casts to ExportScope, so the order here
// must match that enum's values.
const char *const kScopeRows[] = {"Current page", "Current section", "Notebook", "All open notebooks"};

// Null when the notebook has no window, or when the GUID its window shows doesn't lead to a page.
std::shared_ptr<NBPage> ShownPage(NBNotebook &notebook)
{
    NBNotebookWindow *window = notebook.windowController();
    return window ? std::dynamic_pointer_cast<NBPage>(notebook.elementForGuid(window->shownPageGuid(), kElementPage))
                  : nullptr;
}

NBNotebookManager *Manager()
{
    return NBNotebookManager::current();
}

// Every step may be missing, from the manager to the notebook to its window; the result is then
// null and a page, section or notebook export does nothing.
std::shared_ptr<NBPage> CurrentPage()
{
    NBNotebookManager *manager = Manager();
    NBNotebook *notebook = manager ? manager->shell().currentNotebook() : nullptr;
    return notebook ? ShownPage(*notebook) : nullptr;
}

// A template of the page, or of the whole notebook.
void ExportTemplate(const QString &folder, ExportScope scope, const std::shared_ptr<NBPage> &page)
{
    // For a page template, a true result from RefuseLockedSection() ends the export before the
    // template dialog is created.
    const std::shared_ptr<NBSection> section = page ? SectionOfPage(*page) : nullptr;
    if (scope == ExportScope::Page && section && RefuseLockedSection(*section, true))
        return;
    NBNewTemplateDialog::createNewTemplate(folder, scope == ExportScope::Page);
}

// Exports the page's notebook, or around the page, in one format.
void ExportOne(const QString &folder, ExportFormat format, ExportScope scope, const std::shared_ptr<NBPage> &page,
               bool show)
{
    // The five formats named here have exporters of their own. The two folder-of-notes formats and
    // the four per-page ones share ExportToFiles(), which gets the format to tell them apart.
    ExportRecord record{folder};
    switch (format) {
    case ExportFormat::Html: ExportToHtml(record, scope, page, show); break;
    case ExportFormat::OneRtf: ExportToWord(record, scope, page, show); break;
    case ExportFormat::Archive: ExportToArchive(folder, scope, page, show); break;
    case ExportFormat::Template: ExportTemplate(folder, scope, page); break;
    case ExportFormat::OnePdf: ExportToOnePdf(record, scope, page, show); break;
    default: ExportToFiles(folder, format, scope, page, show); break;
    }
}

// This and the next function hold the limits on scope. changeFormat(), changeScope() and
// exportWith() all ask them, so a new restricted format has to be added here rather than in one of
// the callers.
bool PageOrSectionOnly(ExportFormat format)
{
    return format == ExportFormat::Archive;
}

bool PageOrNotebookOnly(ExportFormat format)
{
    return format == ExportFormat::Template;
}

} // namespace

void NBExportDialog::exportCurrent()
{
    auto *dialog = new NBExportDialog;
    dialog->runSheet(currentHostWindow(), nullptr, [](bool) {});
}

void NBExportDialog::clearMemory()
{
    // Both copies have to go: with g_exportPath still set, exportPath() would keep returning the
    // old folder.
    StoreChoice(kExportPathKey, QVariant());
    g_exportPath.reset();
}

QString NBExportDialog::exportPath()
{
    // The first call settles the folder, from the defaults or else the notebook folder, and later
    // calls return that value until ok() or clearMemory() changes it.
    if (!g_exportPath) {
        const QString stored = StoredChoice(kExportPathKey).toString();
        g_exportPath = stored.isEmpty() ? NotebookFolderPath() : stored;
    }
    return *g_exportPath;
}

NBExportDialog::NBExportDialog()
    : NBSheetDialog(QStringLiteral("HelpExport"), QStringLiteral("Export")),
      m_formatMatrix(new QButtonGroup(this)),
      m_scopeMatrix(new QButtonGroup(this)),
      m_templateExplanation(new QLabel(this)),
      m_folderField(new QLineEdit(this)),
      m_showButton(new QCheckBox(QStringLiteral("Show in Folder"), this))
{
    setWindowTitle(QStringLiteral("Export"));
    auto *formats = new QGroupBox(QStringLiteral("Format"), this);
    auto *formatRows = new QVBoxLayout(formats);
    for (const FormatCell &cell : kFormatCells) {
        auto *button = new QRadioButton(QString::fromLatin1(cell.label), formats);
        m_formatMatrix->addButton(button, int(cell.format));
        formatRows->addWidget(button);
    }
    m_templateExplanation->setText(
        QStringLiteral("A template is made of the current page, or of the notebook for the notebook scope."));
    m_templateExplanation->setWordWrap(true);
    formatRows->addWidget(m_templateExplanation);

    auto *scopes = new QGroupBox(QStringLiteral("Export"), this);
    auto *scopeRows = new QVBoxLayout(scopes);
    for (int row = 0; row < int(std::size(kScopeRows)); ++row) {
        auto *button = new QRadioButton(QString::fromLatin1(kScopeRows[row]), scopes);
        m_scopeMatrix->addButton(button, row);
        scopeRows->addWidget(button);
    }
    scopeRows->addStretch(1);

    auto *chooseButton = new QPushButton(QStringLiteral("Choose\u2026"), this);
    connect(chooseButton, &QPushButton::clicked, this, &NBExportDialog::chooseFolder);
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(new QLabel(QStringLiteral("Export to:"), this));
    folderRow->addWidget(m_folderField, 1);
    folderRow->addWidget(chooseButton);

    auto *choices = new QHBoxLayout;
    choices->addWidget(scopes);
    choices->addWidget(formats, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(choices);
    layout->addLayout(folderRow);
    layout->addWidget(m_showButton);
    layout->addWidget(buttonBox());

    // The choices are restored before the signals are connected. A missing number reads as 0, and
    // select() falls back to the first button if no button has that id.
    setUrl(exportPath());
    select(m_formatMatrix, StoredChoice(kExportFormatKey).toInt());
    select(m_scopeMatrix, StoredChoice(kExportScopeKey).toInt());
    const QVariant show = StoredChoice(kExportShowKey);
    // With nothing stored yet the box starts ticked; a stored false is respected.
    m_showButton->setChecked(!show.isValid() || show.toBool());
    // The stored format and scope are selected separately, so the pair is checked once here.
    // Archive with the notebook scope, for example, becomes Archive with the current page.
    changeFormat();
    connect(m_formatMatrix, &QButtonGroup::idClicked, this, &NBExportDialog::changeFormat);
    connect(m_scopeMatrix, &QButtonGroup::idClicked, this, &NBExportDialog::changeScope);
}

// Checking a button in code doesn't emit idClicked, so changeFormat() and changeScope() can call
// this without setting each other off.
void NBExportDialog::select(QButtonGroup *group, int32_t id)
{
    QAbstractButton *button = group->button(id);
    (button ? button : group->buttons().constFirst())->setChecked(true);
}

ExportFormat NBExportDialog::exportFormat() const
{
    return ExportFormat(m_formatMatrix->checkedId());
}

ExportScope NBExportDialog::exportScope() const
{
    return ExportScope(m_scopeMatrix->checkedId());
}

bool NBExportDialog::showInFinder() const
{
    return m_showButton->isChecked();
}

QString NBExportDialog::url() const
{
    return m_folderField->text();
}

void NBExportDialog::setUrl(const QString &path)
{
    m_folderField->setText(path);
}

// The format just clicked wins and the scope gives way. Archive keeps Page or Section, and
// Template keeps Page or Notebook, so Template with Section moves to Page while Template with
// Notebook stays.
void NBExportDialog::changeFormat()
{
    const ExportFormat format = exportFormat();
    const ExportScope scope = exportScope();
    const bool whole = scope == ExportScope::Notebook || scope == ExportScope::AllNotebooks;
    if ((PageOrSectionOnly(format) && whole) ||
        (PageOrNotebookOnly(format) && (scope == ExportScope::Section || scope == ExportScope::AllNotebooks)))
        select(m_scopeMatrix, int32_t(ExportScope::Page));
}

// The same test with the opposite outcome: the scope just clicked wins, and a format that can't
// cover it is replaced by HTML. Choosing all open notebooks while Archive is selected therefore
// switches to HTML.
void NBExportDialog::changeScope()
{
    const ExportFormat format = exportFormat();
    const ExportScope scope = exportScope();
    const bool whole = scope == ExportScope::Notebook || scope == ExportScope::AllNotebooks;
    if ((PageOrSectionOnly(format) && whole) ||
        (PageOrNotebookOnly(format) && (scope == ExportScope::Section || scope == ExportScope::AllNotebooks))) {
        select(m_formatMatrix, int32_t(ExportFormat::Html));
    }
}

void NBExportDialog::chooseFolder()
{
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Export to"), url());
    // Cancelling the chooser returns an empty string, and the folder in the field is kept.
    if (!folder.isEmpty())
        setUrl(folder);
}

bool NBExportDialog::ensureFolder(const QString &path)
{
    BWFileSystem &fileSystem = BWFileSystem::defaultFileSystem();
    bool isFolder = false;
    // A plain file at the path counts as a failure, since no folder can be made there. An empty
    // path fails before any attempt to create it.
    const bool exists = fileSystem.fileExists(path, &isFolder);
    if (!path.isEmpty() && (exists ? isFolder : fileSystem.createFolder(path, true, nullptr)))
        return true;
    GiveAlert(QStringLiteral("Export folder can't be created."),
              QStringLiteral("The folder you've chosen, \"%1\", doesn't exist and can't be created. Please choose "
                             "another location for your export.")
                  .arg(path));
    return false;
}

void NBExportDialog::ok()
{
    // The page is settled before the sheet hides or any export runs, so later changes of the
    // current page don't affect what is exported.
    const std::shared_ptr<NBPage> page = CurrentPage();
    // Normalizes what was typed, so "/a//b/../c" is stored and used as "/a/c".
    const QString path = QDir::cleanPath(url());
    g_exportPath = path;
    StoreChoice(kExportPathKey, path);
    StoreChoice(kExportFormatKey, int(exportFormat()));
    StoreChoice(kExportScopeKey, int(exportScope()));
    StoreChoice(kExportShowKey, showInFinder());
    // The choices are already stored by now, so they are remembered even when the folder fails.
    // The sheet then stays open for another location.
    if (!ensureFolder(path))
        return;
    hide();
    const ExportFormat format = exportFormat();
    // The sheet ends before a template's own dialog runs.
    const bool endFirst = format == ExportFormat::Template;
    if (endFirst)
        accept();
    exportWith(path, format, exportScope(), page, showInFinder());
    if (!endFirst)
        accept();
}

void NBExportDialog::exportWith(const QString &folder, ExportFormat format, ExportScope scope,
                                const std::shared_ptr<NBPage> &page, bool show)
{
    // For a single notebook the page is the anchor from which the exporter works out its section
    // or notebook; without one nothing is exported and no message is shown here.
    if (scope != ExportScope::AllNotebooks) {
        if (page)
            ExportOne(folder, format, scope, page, show);
        return;
    }
    // The sheet's own handlers prevent this pairing, so the check is for callers that pass a
    // format and scope directly.
    if (PageOrSectionOnly(format) || PageOrNotebookOnly(format)) {
        BW_ASSERT_FAILED("Exporting all notebooks as archive or template");
        return;
    }
    NBNotebookManager *manager = Manager();
    if (!manager)
        return;
    // The list may change while notebooks export: a copy is walked.
    const std::vector<std::shared_ptr<NBNotebook>> notebooks = manager->notebooks();
    // The copied shared pointers also keep every notebook alive until the walk ends, even if one
    // is closed meanwhile.
    for (const std::shared_ptr<NBNotebook> &notebook : notebooks) {
        NBNotebookWindow *window = notebook->windowController();
        // Notebooks without a visible window are left out, so "all open notebooks" means those on
        // screen.
        if (!window || !window->isVisible())
            continue;
        // Show is passed as false for each notebook, because the common folder is opened once
        // after the loop.
        if (const std::shared_ptr<NBPage> shown = ShownPage(*notebook))
            ExportOne(folder, format, scope, shown, false);
    }
    // Selects the page the export started from again, in case the walk moved the selection.
    if (page)
        manager->selectPage(page);
    platform::OpenWithDesktop(QUrl::fromLocalFile(folder));
}
