#pragma once

#include "BWToolbarView.h"
#include "BWValidatedDialog.h"
#include "bwKolor.h"
#include "bwMeasure.h"

#include <array>
#include <functional>

class BWMeasureFormatter;
class NBColorWell;
class NBPrefController;
class NBSectionSchemeView;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTreeWidget;
class QVBoxLayout;

inline constexpr int32_t kPrefPaneCount = 12;

// The preferences window: a bar of twelve pane icons above the pane shown.
// It lays out the controls; the preferences controller fills them and does
// what they ask. Plain controls are bound straight to the controller's values
// here, each named after the value it shows; the outlets below are the
// controls the controller itself works with.
class NBPrefWindow : public BWValidatedDialog, public BWToolbarDelegate
{
    Q_OBJECT

public:
    explicit NBPrefWindow(NBPrefController &controller);
    ~NBPrefWindow() override;

    QString toolbarGuid() const override;
    std::span<const BWToolbarItem> toolbarItems() const override;
    QStringList defaultToolbarItems() const override;
    bool isPreferences() const override { return true; }
    void toolbarAction(const QString &actionName, BWToolbarView &toolbar) override;

    // Shows every bound control's value again (after a value changed behind
    // the controls' back, or the unit changed).
    void refreshBoundControls();

    QWidget *containerView = nullptr;
    BWToolbarView *toolbarView = nullptr;
    std::array<QWidget *, kPrefPaneCount> panes{};

    QComboBox *zoomPopup = nullptr;
    QCheckBox *globalZoomButton = nullptr;
    QLabel *defaultPath = nullptr;
    QLabel *openZidirPath = nullptr;
    QLabel *recordingPathButton = nullptr;
    QCheckBox *overrideButton = nullptr;
    QComboBox *sectionColorPopup = nullptr;
    NBColorWell *colorSchemeDisplay = nullptr;
    NBSectionSchemeView *sectionSchemeDisplay = nullptr;
    QLabel *fontSample = nullptr;
    QPlainTextEdit *shortcutText = nullptr;
    QTableWidget *shortcutTable = nullptr;
    QTreeWidget *templateOutline = nullptr;
    QLabel *backupUsageField = nullptr;
    QProgressBar *backupSpinner = nullptr;
    QLineEdit *bookmarkField = nullptr;
    QLineEdit *subscriptField = nullptr;
    QLineEdit *tabWidthField = nullptr;
    QLineEdit *pdfIntervalField = nullptr;
    BWMeasureFormatter *tabFormatter = nullptr;
    BWMeasureFormatter *pdfIntervalFormatter = nullptr;
    BWMeasureFormatter *subscriptFormatter = nullptr;
    QButtonGroup *numFunctionMatrix = nullptr;
    QButtonGroup *bottomOptionMatrix = nullptr;
    QButtonGroup *tabOverrideMatrix = nullptr;
    QComboBox *audioPopup = nullptr;
    QComboBox *videoPopup = nullptr;
    QProgressBar *avSpinner = nullptr;
    QCheckBox *preferWebPageButton = nullptr;
    QCheckBox *systemHighlightButton = nullptr;
    QCheckBox *primaryLanguageButton = nullptr;
    NBColorWell *titleRowSwatch = nullptr;
    NBColorWell *defaultColorWell = nullptr;
    NBColorWell *backgroundColorWell = nullptr;
    NBColorWell *casingColorWell = nullptr;
    NBColorWell *floaterColorWell = nullptr;
    NBColorWell *pdfColorWell = nullptr;
    NBColorWell *gutterColorWell = nullptr;
    NBColorWell *navHighlightWell = nullptr;
    std::array<QLineEdit *, 8> highlighterFields{};
    std::array<NBColorWell *, 8> highlighterSwatches{};

protected:
    void moveEvent(QMoveEvent *event) override;
    void reject() override;

private:
    using Refresh = std::function<void()>;

    QWidget *makePane(int32_t pane, QVBoxLayout *&layout);
    void buildAppearancePane();
    void buildColorPane();
    void buildEditPane();
    void buildFilePane();
    void buildImportPane();
    void buildKeyboardPane();
    void buildNavigationPane();
    void buildNewPagesPane();
    void buildPdfPane();
    void buildRecordPane();
    void buildShortcutPane();
    void buildTextPane();

    // A check box bound to a flag; `after` runs once the flag is stored.
    QCheckBox *addCheck(QVBoxLayout *layout, const QString &title, const char *name,
                        bool (NBPrefController::*get)() const, void (NBPrefController::*set)(bool),
                        std::function<void()> after = {});
    // A pop-up of titled values bound to a number.
    template <typename Value>
    QComboBox *addPopup(QVBoxLayout *layout, const QString &title, const char *name,
                        std::initializer_list<std::pair<const char *, Value>> items,
                        Value (NBPrefController::*get)() const, void (NBPrefController::*set)(Value),
                        std::function<void()> after = {});
    // A length field checked by its formatter, bound to a measure.
    QLineEdit *addMeasureField(QVBoxLayout *layout, const QString &title, const char *name, measure minimum,
                               measure maximum, measure (NBPrefController::*get)() const,
                               void (NBPrefController::*set)(measure), BWMeasureFormatter *&formatter,
                               std::function<void()> after = {});
    NBColorWell *addWell(QVBoxLayout *layout, const QString &title, const char *name, Kolor shown, Kolor fallback,
                         std::function<void()> changed, QPushButton **reset = nullptr);
    QPushButton *addButton(QVBoxLayout *layout, const QString &title, const char *name, std::function<void()> clicked);
    QButtonGroup *addMatrix(QVBoxLayout *layout, const QString &title, const char *name, const QStringList &rows,
                            Qt::Orientation orientation, std::function<void(int)> chosen);
    QLabel *addFolderRow(QVBoxLayout *layout, const QString &title, const char *name, std::function<void()> choose,
                         std::function<void()> show);

    NBPrefController &m_controller;
    int m_paneWidth = 0;
    std::vector<Refresh> m_refreshers;
};
