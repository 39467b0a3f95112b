#pragma once

#include "DialogControllers/NBSheetDialog.h"

#include <QPointer>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class NBNote;
class NBPageView;
class NBPrefController;
class NBTextNoteView;
class QListWidget;
class QTextEdit;

/*
 * The sheet that lists every text style of the preferences document and the
 * named note borders, describes the selected style, applies it or deletes
 * it. A text style applies to the text being typed when the sheet opened; a
 * border to the zidir selected then, the normal border taking borders off.
 * Only styles the user made and named borders can be deleted: the default
 * styles and the normal border stay. Applying closes the sheet.
 *
 * The list holds style numbers: below 5000 a style of the preferences
 * document, 5000 + a property type that type's default style, -1 the normal
 * border and -2 - i the named border i of the preferences.
 */
class NBManageStyleDialog : public NBSheetDialog
{
    Q_OBJECT

public:
    // Opens the sheet on the page view's window.
    static NBManageStyleDialog *runSheet(NBPageView &pageView);

    NBManageStyleDialog(NBPageView &pageView, NBPrefController &preferences);
    ~NBManageStyleDialog() override;

    // The row's text for a style number.
    QString styleTitle(int32_t style) const;
    // The style domain of a style number; a default style's number becomes
    // 0, the style the domain applies.
    static int32_t domainForStyle(int32_t &style);

    const std::vector<int32_t> &styleNumbers() const { return m_styleNumbers; }
    QListWidget *styleList() const { return m_styleList; }
    QTextEdit *descriptionView() const { return m_descriptionView; }
    QPushButton *deleteButton() const { return m_deleteButton; }
    bool canApply() const;

    // Apply (the sheet's OK) and Delete.
    void ok() override;
    void deleteStyle();

private:
    // The number of the selected row; none without a selection.
    std::optional<int32_t> selectedStyle() const;
    void selectionChanged();
    void updateDescription();
    void reloadStyles();

    NBPageView &m_pageView;
    NBPrefController &m_preferences;
    QPointer<NBTextNoteView> m_textNote;
    std::vector<std::shared_ptr<NBNote>> m_selectedZidir;
    std::vector<int32_t> m_styleNumbers;
    QListWidget *m_styleList;
    QTextEdit *m_descriptionView;
    QPushButton *m_deleteButton;
};
