#pragma once

#include "DialogControllers/NBSheetDialog.h"
#include "Model/NBTemplate.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class NBNotebook;
class QLineEdit;

// Saves the current page as a page template, or the current notebook as a
// notebook template, under the name typed; Share writes either as a template
// file instead, into the export folder when one was given, else where a save
// panel says. A name clashing with a template asks before replacing it.
class NBNewTemplateDialog : public NBSheetDialog
{
    Q_OBJECT

public:
    // Runs the dialog modally for the application's current notebook.
    static void createNewTemplate(const QString &exportPath, bool pageTemplate);

    NBNewTemplateDialog(const QString &exportPath, bool pageTemplate, NBNotebook *notebook);

    // White space and punctuation go from both ends; "/", "\" and "." inside
    // become spaces.
    static QString cleanedUpString(const QString &text);

    QString templateName() const;
    void setTemplateName(const QString &name);
    QPushButton *shareButton() const { return m_shareButton; }
    QLineEdit *nameField() const { return m_nameField; }
    // The templates a name may clash with.
    const std::vector<NBTemplate> &templates() const { return m_templates; }

    // Where Share writes without an export folder: the folder and name the
    // user chose, none when the panel was cancelled. Tests answer for the user.
    using SharePanel = std::function<std::optional<QString>(const QString &proposed, const QString &extension)>;
    void setSharePanel(SharePanel panel) { m_sharePanel = std::move(panel); }

    void ok() override;
    void share();

private:
    void nameChanged();
    bool clashes(const QString &name) const;
    std::optional<QString> askWhereToShare(const QString &proposed, const QString &extension);

    bool m_pageTemplate;
    NBNotebook *m_notebook;
    QString m_exportPath;
    std::vector<NBTemplate> m_templates;
    QLineEdit *m_nameField;
    QPushButton *m_shareButton;
    SharePanel m_sharePanel;
};
