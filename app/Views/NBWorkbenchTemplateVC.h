#pragma once

#include <QWidget>

#include <array>

class NBPage;
class NBTemplate;
class NBTemplateOutlineView;
class NBTemplatePreview;
class NBWorkbenchOwner;
class QAction;
class QMenu;

// The workbench's templates pane: the page template groups with a preview of
// the template selected, which can be applied to the page shown, make a new
// page, become the section's default or, for a user template, be deleted;
// and a new template can be made from the page shown. The templates come
// from the template library (NBTemplateLibrary.h).
class NBWorkbenchTemplateVC : public QWidget
{
    Q_OBJECT

public:
    // The pane's commands, as buttons and in the template menu.
    enum Command : int32_t { kApply, kCreatePage, kSetDefault, kNewTemplate, kDelete, kCommandCount };

    explicit NBWorkbenchTemplateVC(NBWorkbenchOwner *owner, QWidget *parent = nullptr);
    ~NBWorkbenchTemplateVC() override;

    // The page shown takes the selected template; the first group's rows
    // (its name and the blank template) give it the blank page's look.
    void apply();
    void createPage();
    void setDefault();
    void newTemplate();
    // Deletes the selected user template; the blank template and the
    // application's templates stay, with the reason logged.
    void deleteTemplate();
    // Whether the command may run now.
    bool validateCommand(Command command) const;
    QAction *commandAction(Command command) const { return m_actions[size_t(command)]; }

    // Lists the templates anew, the first group open.
    void updateTemplates();
    // The commands follow the page (null: the page shown) and its locks.
    void updateEnableState(NBPage *page);
    bool enableButtons() const { return m_enableButtons; }
    bool pageLocked() const { return m_pageLocked; }
    bool pageTemplateSelected() const { return m_pageTemplateSelected; }

    NBTemplateOutlineView *outline() const { return m_outline; }
    NBTemplatePreview *preview() const { return m_preview; }

private:
    void reload();
    void selectionChanged();
    void refreshCommands();
    // The selected template, with its group's and its own index.
    NBTemplate *selectedTemplate(size_t *groupIndex = nullptr, size_t *index = nullptr) const;
    int selectedRow() const;
    NBPage *shownPage() const;
    void selectRow(int row);

    NBWorkbenchOwner *m_owner;
    NBTemplateOutlineView *m_outline;
    NBTemplatePreview *m_preview;
    QMenu *m_templateMenu;
    std::array<QAction *, kCommandCount> m_actions{};
    bool m_enableButtons = false;
    bool m_pageLocked = false;
    bool m_pageTemplateSelected = false;
};
