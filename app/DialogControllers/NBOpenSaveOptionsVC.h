#pragma once

#include <QWidget>

#include <cstdint>

class NBAppController;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;

// The options row of the file panels: for a new notebook, which notebook
// template to make it from ("Blank", then the application's notebook
// templates in their order) and, for a shared notebook, how it synchronises;
// for a notebook being shared, how it synchronises; for a shared notebook
// being opened, whether a copy of it is opened instead. The panel's owner
// reads templateIndex once the panel is confirmed; the other choices go
// straight to the owner (and the synchronisation to the preferences).
class NBOpenSaveOptionsVC : public QWidget
{
    Q_OBJECT

public:
    // The layouts of the panels' row.
    enum class Layout {
        SaveOptionsTemplates,       // a new notebook: the template pop-up
        SaveOptionsTemplatesShare,  // a new shared notebook: the template pop-up and the synchronisation
        OpenOptionsShare,           // the folder a notebook is shared into: the synchronisation
        OpenOptionsCopy,            // a shared notebook opened: the copy box
    };

    NBOpenSaveOptionsVC(Layout layout, NBAppController &delegate, QWidget *parent = nullptr);
    ~NBOpenSaveOptionsVC() override;

    // 0 for an empty notebook, i for the i-th of the delegate's notebook
    // templates; choosing in the pop-up sets it, an index it lacks is ignored.
    int64_t templateIndex() const { return m_templateIndex; }
    void setTemplateIndex(int64_t index);
    // Lists "Blank" and the delegate's templates again, "Blank" chosen; with
    // templates of the user's own, the item that manages them follows.
    void setupTemplateMenu();
    // A template's item chooses it; the manage item opens the dialog that
    // renames and deletes the user's templates.
    void chooseTemplate(int index);
    // The row of the synchronisation choice: 0 merging, 1 simple.
    void setSyncOption(int row);
    // The copy box's state.
    void setCopyOption(bool copy);

    QComboBox *templatePopup() const { return m_templatePopup; }
    QButtonGroup *simpleSyncMatrix() const { return m_simpleSyncMatrix; }
    QCheckBox *copyBox() const { return m_copyBox; }

private:
    NBAppController &m_delegate;
    QLabel *m_templateLabel = nullptr;
    QComboBox *m_templatePopup = nullptr;
    QButtonGroup *m_simpleSyncMatrix = nullptr;
    QCheckBox *m_copyBox = nullptr;
    int64_t m_templateIndex = 0;
};
