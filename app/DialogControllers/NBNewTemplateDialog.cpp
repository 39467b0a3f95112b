/*
 * Turns the current notebook, or the page its window shows, into a template under a typed name.
 * The name passes through cleanedUpString() before it is tested or used, and both buttons stay
 * disabled while nothing is left of it. ok() checks for a clash, saves, and posts a notification
 * so that open template lists can refresh; share() closes the dialog first and then writes a file
 * to the export folder or to a place the user picks. The notebook is held as a plain pointer and
 * has to outlive the dialog.
 */
#include "DialogControllers/NBNewTemplateDialog.h"

#include "BWAlertService.h"
#include "Controllers/NBNotebookManager.h"
#include "Core/fileSupport.h"
#include "Model/NBNotebook.h"
#include "Model/NBNotebookParts.h"
#include "Model/NBPage.h"
#include "Model/NBTemplateFiles.h"
#include "Model/NBTemplateStore.h"
#include "NotificationCenter.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kNotebookTemplateExtension = QStringLiteral("HFquilo3");

// Tests one UTF-16 unit at a time. Halves of a surrogate pair are not space, punctuation or
// symbol, so an emoji at either end of a name is kept whole.
bool TrimmedAtEnds(QChar character)
{
    return character.isSpace() || character.isPunct() || character.isSymbol();
}

// Gives null when there is no notebook, when it has no window, or when the element shown is not a
// page; callers have to test the result.
std::shared_ptr<NBPage> ShownPageForTemplate(NBNotebook *notebook)
{
    NBNotebookWindow *window = notebook ? notebook->windowController() : nullptr;
    return window ? std::dynamic_pointer_cast<NBPage>(notebook->elementForGuid(window->shownPageGuid(), kElementPage))
                  : nullptr;
}

// The name must already be cleaned: a "/" left in it would point into another folder.
QString NotebookTemplatePath(const QString &name)
{
    return SupportFolderPath() + u'/' + name + u'.' + kNotebookTemplateExtension;
}

} // namespace

void NBNewTemplateDialog::createNewTemplate(const QString &exportPath, bool pageTemplate)
{
    NBNotebookManager *manager = NBNotebookManager::current();
    NBNotebook *notebook = manager ? manager->shell().currentNotebook() : nullptr;
    if (!notebook)
        return;
    // The dialog lives on the stack. Handlers such as share() run inside exec(), so its members
    // stay valid until they return, even after accept().
    NBNewTemplateDialog dialog(exportPath, pageTemplate, notebook);
    dialog.exec();
}

NBNewTemplateDialog::NBNewTemplateDialog(const QString &exportPath, bool pageTemplate, NBNotebook *notebook)
    : NBSheetDialog(QStringLiteral("HelpTemplate"), QStringLiteral("Save as Template")),
      m_pageTemplate(pageTemplate), m_notebook(notebook), m_exportPath(exportPath),
      m_nameField(new QLineEdit(this)), m_shareButton(new QPushButton(this))
{
    NBTemplateLists &lists = NBTemplateLists::shared();
    // The list is copied once, so page template clashes are judged against the templates known
    // when the dialog opened.
    m_templates = pageTemplate ? lists.pageTemplateGroups().front().templates : lists.notebookTemplates();
    if (pageTemplate) {
        setWindowTitle(QStringLiteral("New Page Template"));
        const std::shared_ptr<NBPage> page = ShownPageForTemplate(notebook);
        setTemplateName(page ? page->safeName() : QString());
    } else {
        setWindowTitle(QStringLiteral("New Notebook Template"));
        setTemplateName(notebook ? notebook->name() : QString());
    }
    m_shareButton->setText(exportPath.isEmpty() ? QStringLiteral("Share\u2026") : QStringLiteral("Share"));
    buttonBox()->addButton(m_shareButton, QDialogButtonBox::ActionRole);
    connect(m_shareButton, &QPushButton::clicked, this, &NBNewTemplateDialog::share);
    connect(m_nameField, &QLineEdit::textChanged, this, &NBNewTemplateDialog::nameChanged);

    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Template name:"), m_nameField);
    layout->addLayout(form);
    layout->addWidget(buttonBox());
    // The name was set before textChanged was connected, so the buttons need this first update.
    nameChanged();
}

// For example, " Notes v1.2! " loses its outer spaces and the "!", then its inner "." becomes a
// space, giving "Notes v1 2". A text of punctuation alone, such as "...", comes out empty.
QString NBNewTemplateDialog::cleanedUpString(const QString &text)
{
    qsizetype first = 0;
    qsizetype limit = text.size();
    while (first < limit && TrimmedAtEnds(text.at(first)))
        ++first;
    while (limit > first && TrimmedAtEnds(text.at(limit - 1)))
        --limit;
    QString cleaned = text.mid(first, limit - first);
    for (QChar &character : cleaned)
        if (character == u'/' || character == u'\\' || character == u'.')
            character = u' ';
    return cleaned;
}

QString NBNewTemplateDialog::templateName() const
{
    return m_nameField->text();
}

void NBNewTemplateDialog::setTemplateName(const QString &name)
{
    m_nameField->setText(name);
}

void NBNewTemplateDialog::nameChanged()
{
    const bool named = !cleanedUpString(templateName()).isEmpty();
    if (QPushButton *button = okButton())
        button->setEnabled(named);
    m_shareButton->setEnabled(named);
}

// A notebook template clashes when its file exists on disk at this moment; a page template clashes
// when the copied list has the name in any letter case.
bool NBNewTemplateDialog::clashes(const QString &name) const
{
    if (!m_pageTemplate)
        return QFileInfo::exists(NotebookTemplatePath(name));
    return std::any_of(m_templates.begin(), m_templates.end(), [&](const NBTemplate &entry) {
        return entry.name().compare(name, Qt::CaseInsensitive) == 0;
    });
}

void NBNewTemplateDialog::ok()
{
    const QString name = cleanedUpString(templateName());
    if (name.isEmpty() || !m_notebook)
        return;
    // Asked while the dialog is still visible, so declining returns the user to it with the typed
    // name intact.
    if (clashes(name) &&
        !OkToProceed(QStringLiteral("The template \"%1\" already exists. Do you want to replace it?").arg(name),
                     QStringLiteral("A template with this name already exists. Replacing it will overwrite the old "
                                    "template with the new one.")))
        return;
    hide();
    if (m_pageTemplate) {
        const std::shared_ptr<NBPage> page = ShownPageForTemplate(m_notebook);
        // The page is shrunk before it is archived, so that the template holds the fitted size.
        if (page)
            page->shrinkToFit(true, false);
        if (const std::optional<QString> archive = page ? page->archive() : std::nullopt)
            SavePageTemplate(*archive, name, false);
        platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("hfquilo.updateTemplates"));
    } else {
        const QString path = NotebookTemplatePath(name);
        // The template is recorded and announced only once its file has been written, so a failed
        // save adds no entry.
        if (SaveNotebookTemplate(*m_notebook, path)) {
            RecordNotebookTemplate(name, path);
            platform::NotificationCenter::defaultCenter().postNotification(
                QStringLiteral("hfquilo.notebookTemplates"));
        }
    }
    accept();
}

void NBNewTemplateDialog::share()
{
    const QString name = cleanedUpString(templateName());
    if (name.isEmpty() || !m_notebook)
        return;
    hide();
    // The dialog is finished before the place is asked for, so cancelling the panel does not bring
    // it back.
    accept();
    if (!m_exportPath.isEmpty()) {
        ShareTemplate(*m_notebook, m_exportPath, name, m_pageTemplate);
        return;
    }
    const QString extension = m_pageTemplate ? QStringLiteral("page_template") : QStringLiteral("notebook_template");
    const std::optional<QString> chosen = askWhereToShare(name, extension);
    if (!chosen)
        return;
    const QFileInfo target(*chosen);
    // Only the expected extension is cut off: for a page, "Plan.v2.page_template" gives "Plan.v2",
    // while "Plan.v2" keeps its whole file name.
    const QString chosenName =
        target.suffix().compare(extension, Qt::CaseInsensitive) == 0 ? target.completeBaseName() : target.fileName();
    ShareTemplate(*m_notebook, target.absolutePath(), chosenName, m_pageTemplate);
}

std::optional<QString> NBNewTemplateDialog::askWhereToShare(const QString &proposed, const QString &extension)
{
    if (m_sharePanel)
        return m_sharePanel(proposed, extension);
    // Parented to the dialog's own parent, because share() has already hidden this dialog.
    QFileDialog panel(parentWidget(), QStringLiteral("Where do you want to save the template?"));
    panel.setAcceptMode(QFileDialog::AcceptSave);
    panel.setNameFilter(QStringLiteral("Template (*.%1)").arg(extension));
    panel.setDefaultSuffix(extension);
    panel.selectFile(proposed + u'.' + extension);
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return std::nullopt;
    return panel.selectedFiles().front();
}
