/*
 * Fills the twelve panes of the preferences window with controls and wires them to the preferences
 * controller. Each build method asks makePane for its pane by number, 0 to 11, gets the pane's
 * layout back through a reference, adds rows from top to bottom and ends with a stretch that takes
 * the spare height. Check boxes, pop-ups and measure fields made by the add helpers carry a getter
 * and a setter of the controller. Other controls report through signals, and those the controller
 * works with are kept in the window's outlets. The outlets are null until their build method has
 * run, so the panes must be built before the controller touches them.
 */
#include "Controllers/NBPrefWindow.h"

#include "Controllers/NBAppController.h"
#include "Controllers/NBPrefController.h"
#include "OtherSources/uiUtilities.h"
#include "Views/NBColorWell.h"
#include "Views/NBSectionSchemeView.h"

#include "BWMeasureFormatter.h"
#include "NotificationCenter.h"
#include "bwUISupport.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

using C = NBPrefController;

// Lengths the number fields take, in EMU.
constexpr measure kSixteenthInch = 57150;
// An inch is 914400 EMU. The sixteenth above is 914400 / 16 = 57150, and the two limits below are
// 2 and 3 times this value. The measure fields take these as minimum and maximum.
constexpr measure kOneInch = 914400;
constexpr measure kTwoInches = 1828800;
constexpr measure kThreeInches = 2743200;

// Makes a small busy bar without a parent. The caller must put it into a layout, which gives it
// one, and keep the pointer so that the bar can be shown later.
QProgressBar *MakeSpinner()
{
    auto *spinner = new QProgressBar;
    // A range from 0 to 0 makes Qt draw a moving busy bar instead of a share of work done, so no
    // progress value has to be set.
    spinner->setRange(0, 0);
    spinner->setFixedSize(60, 12);
    spinner->setTextVisible(false);
    // Qt shows child widgets along with their window, except those hidden explicitly. This call
    // therefore keeps the bar out of sight, taking no room in its row, until something shows it.
    spinner->hide();
    return spinner;
}

// Appends a bold title to the layout. Rows appear in the order they are added, so it has to be
// called just before the controls it heads.
void AddHeading(QVBoxLayout *layout, const QString &title)
{
    auto *heading = new QLabel(title);
    // The label gives out its font read-only, so the bold flag is set on a copy and the copy is
    // handed back. Starting from the label's own font keeps its family and size.
    QFont font = heading->font();
    font.setBold(true);
    heading->setFont(font);
    // The gap goes in before the title, so the title sits closer to its own rows than to those
    // above.
    layout->addSpacing(6);
    layout->addWidget(heading);
}

} // namespace

// Builds pane 0. The color wells are given a color read from the controller at this moment, with
// no getter to read it again, so the controller must be able to answer for its colors before this
// runs.
void NBPrefWindow::buildAppearancePane()
{
    QVBoxLayout *layout = nullptr;
    // makePane sets the layout pointer through its reference parameter; until this call returns
    // the pointer is null.
    makePane(0, layout);
    auto *fontRow = new QHBoxLayout;
    fontSample = new QLabel;
    fontSample->setObjectName(QStringLiteral("fontSample"));
    fontSample->setFrameShape(QFrame::StyledPanel);
    fontSample->setMinimumSize(320, 34);
    auto *fontButton = new QPushButton(QStringLiteral("Set Font\u2026"));
    fontRow->addWidget(new QLabel(QStringLiteral("Default font:")));
    // The stretch of 1 gives the sample the row's spare width, while the label and the button keep
    // their own size.
    fontRow->addWidget(fontSample, 1);
    fontRow->addWidget(fontButton);
    layout->addLayout(fontRow);
    // Naming the window as the context ties the lambda to it: Qt drops the connection when the
    // window is destroyed, so the captured pointer is not used after that. The other connections
    // here work the same way.
    connect(fontButton, &QPushButton::clicked, this, [this] { m_controller.showFonts(); });

    defaultColorWell = addWell(layout, QStringLiteral("Default text color"), "defaultColor", m_controller.defaultKolor(),
                               Kolor{0, 0, 0, 100}, [this] { m_controller.defaultColorChanged(); });
    backgroundColorWell = addWell(layout, QStringLiteral("Page color"), "backgroundColor",
                                  m_controller.backgroundKolor(), Kolor{255, 255, 255, 100},
                                  [this] { m_controller.changePageBackColor(); });
    // addWell hands its reset button back through this pointer. The pointer is null before the
    // call, so the click can be connected only after it.
    QPushButton *resetCasing = nullptr;
    casingColorWell = addWell(layout, QStringLiteral("Frame of the note being edited"), "casingColor",
                              m_controller.casingKolor(), kDefaultCasingKolor,
                              [this] { m_controller.changeCasingColor(true); }, &resetCasing);
    connect(resetCasing, &QPushButton::clicked, this, [this] { m_controller.resetCasingColor(); });
    floaterColorWell = addWell(layout, QStringLiteral("Floating note background"), "floaterBackgroundColor",
                               m_controller.floaterBackgroundKolor(), Kolor{255, 255, 255, 100},
                               [this] { m_controller.changeFloaterColor(); });

    AddHeading(layout, QStringLiteral("Windows"));
    // The extra step runs once the flag is stored. toggleDarkMode gets no argument, so this order
    // matters: by the time it is called the controller already holds the new value.
    addCheck(layout, QStringLiteral("Allow dark mode"), "allowDarkMode", &C::allowDarkMode, &C::setAllowDarkMode,
             [this] { m_controller.toggleDarkMode(); });
    addCheck(layout, QStringLiteral("Plain look"), "seriousLook", &C::seriousLook, &C::setSeriousLook,
             [this] { m_controller.changeAppearance(true); });
    addCheck(layout, QStringLiteral("Show the page name in the window title"), "showPageInWindowTitle",
             &C::showPageInWindowTitle, &C::setShowPageInWindowTitle, [this] { m_controller.togglePageInWindow(); });
    addCheck(layout, QStringLiteral("Show the menu bar widget"), "showMenuWidget", &C::showMenuWidget,
             &C::setShowMenuWidget, [] {
                 // This follow-up goes to the application's controller, not to the preferences
                 // controller. With no current one the update is skipped, but the flag has been
                 // stored by then.
                 if (NBAppController *app = NBAppController::current())
                     app->updateMenuBarWidget();
             });
    // The chosen column's number is passed on unchanged, so the order of the titles is part of its
    // meaning. Swapping two titles would need the matching change in changeBottomOption.
    bottomOptionMatrix = addMatrix(layout, QStringLiteral("The status bar shows:"), "bottomOptionMatrix",
                                   {QStringLiteral("Drawing tools"), QStringLiteral("Word count"), QStringLiteral("Neither")},
                                   Qt::Horizontal, [this](int column) { m_controller.changeBottomOption(column); });
    layout->addStretch();
}

// Builds pane 1. The highlighters pair a well with an editable name, so they are laid out by hand
// in a grid; the single colors further down use addWell.
void NBPrefWindow::buildColorPane()
{
    QVBoxLayout *layout = nullptr;
    makePane(1, layout);
    AddHeading(layout, QStringLiteral("Highlighters"));
    auto *grid = new QGridLayout;
    // The window's two highlighter arrays have 8 places, so kHighlightCount must not exceed 8 or
    // the writes below run past their ends. The same index names the widgets, places them and
    // tells the controller which highlighter changed.
    for (int index = 0; index < kHighlightCount; ++index) {
        auto *field = new QLineEdit;
        field->setObjectName(QStringLiteral("highlightField%1").arg(index));
        // The well is built from the default color and the name field starts empty. The current
        // names and colors are not read here, so they have to be filled in through the two arrays.
        auto *well = new NBColorWell(NBPrefController::defaultHighlights()[size_t(index)].kolor);
        well->setObjectName(QStringLiteral("highlightSwatch%1").arg(index));
        // Two highlighters share a grid row, each taking two columns. Index 5 goes to row 5 / 2 =
        // 2, with its well in column (5 % 2) * 2 = 2 and its name in column 3.
        grid->addWidget(well, index / 2, (index % 2) * 2);
        grid->addWidget(field, index / 2, (index % 2) * 2 + 1);
        highlighterFields[size_t(index)] = field;
        highlighterSwatches[size_t(index)] = well;
        // editingFinished comes on Return or when the field loses focus, so the controller gets a
        // finished name and not a call per keystroke. The index and the field are captured by
        // value, since the loop's variables are gone when the signal arrives.
        connect(field, &QLineEdit::editingFinished, this,
                [this, index, field] { m_controller.changeHighlightName(index, field->text()); });
        // Unlike the name above, the new color is not passed along. The controller gets just the
        // index, under which highlighterSwatches holds the well.
        connect(well, &NBColorWell::kolorChanged, this, [this, index] { m_controller.changeHighlightColor(index); });
    }
    layout->addLayout(grid);
    addButton(layout, QStringLiteral("Reset Highlighters"), "resetHighlights", [this] { m_controller.resetHighlights(); });

    AddHeading(layout, QStringLiteral("Navigator"));
    systemHighlightButton = new QCheckBox(QStringLiteral("Use the system's highlight color for the current tab"));
    systemHighlightButton->setObjectName(QStringLiteral("systemHighlightButton"));
    layout->addWidget(systemHighlightButton);
    // toggled is sent for a click and also when code changes the state with setChecked, so setting
    // this box from the controller leads back into toggleSystemHighlightColor. The box is not made
    // by addCheck, and nothing here loads its first state.
    connect(systemHighlightButton, &QCheckBox::toggled, this,
            [this](bool on) { m_controller.toggleSystemHighlightColor(on); });
    navHighlightWell = addWell(layout, QStringLiteral("Current tab highlight"), "navHighlightColor",
                               m_controller.navHighlightKolor(), kNoKolor,
                               [this] { m_controller.changeNavHighlightColor(); });

    AddHeading(layout, QStringLiteral("Text notes"));
    QPushButton *resetGutter = nullptr;
    gutterColorWell = addWell(layout, QStringLiteral("Gutter"), "gutterColor", m_controller.gutterKolor(),
                              Kolor{0, 0, 0, 10}, [this] { m_controller.changeGutterColor(); }, &resetGutter);
    connect(resetGutter, &QPushButton::clicked, this, [this] { m_controller.resetGutterColor(); });
    // This box and the title row well below call the same controller method. The box passes false
    // and the well passes true, which lets the method tell them apart.
    addCheck(layout, QStringLiteral("Solid title row"), "solidTitleRow", &C::solidTitleRow, &C::setSolidTitleRow,
             [this] { m_controller.changeTitleRowColor(false); });
    QPushButton *resetTitle = nullptr;
    titleRowSwatch = addWell(layout, QStringLiteral("Title row"), "titleRowColor", m_controller.titleRowKolor(),
                             Kolor{230, 230, 230, 100}, [this] { m_controller.changeTitleRowColor(true); }, &resetTitle);
    connect(resetTitle, &QPushButton::clicked, this, [this] { m_controller.resetSolidTitleColor(); });
    layout->addStretch();
}

// Builds pane 2. The bookmark field is wired by hand because it holds text, while the shift field
// and the check boxes are bound through the helpers.
void NBPrefWindow::buildEditPane()
{
    QVBoxLayout *layout = nullptr;
    makePane(2, layout);
    // Shared by several boxes below. It holds just the window pointer, by value, so the copies the
    // boxes keep still work after this method returns. Boxes without it, such as automatic lists
    // and the calculator's, store their flag and do nothing more.
    const auto engine = [this] { m_controller.updateLumaret(); };
    auto *row = new QHBoxLayout;
    bookmarkField = new QLineEdit;
    bookmarkField->setObjectName(QStringLiteral("bookmarkField"));
    // The fixed width limits what can be seen, not what can be typed. No maximum length is set, so
    // changeBookmark can receive an empty text or several characters.
    bookmarkField->setFixedWidth(40);
    row->addWidget(new QLabel(QStringLiteral("Bookmark character:")));
    row->addWidget(bookmarkField);
    row->addStretch();
    layout->addLayout(row);
    connect(bookmarkField, &QLineEdit::editingFinished, this,
            [this] { m_controller.changeBookmark(bookmarkField->text()); });
    // The range runs from 0 to 1828800 EMU, so no shift at all is allowed. The last argument is a
    // reference through which the field's formatter reaches its outlet.
    subscriptField = addMeasureField(layout, QStringLiteral("Default subscript and superscript shift:"), "subscriptField",
                                     0, kTwoInches, &C::defaultSubscript, &C::setDefaultSubscript, subscriptFormatter);
    AddHeading(layout, QStringLiteral("Typing"));
    addCheck(layout, QStringLiteral("Smart quotes"), "smartQuotes", &C::smartQuotes, &C::setSmartQuotes, engine);
    addCheck(layout, QStringLiteral("Smart copy and paste"), "smartCopyPaste", &C::smartCopyPaste, &C::setSmartCopyPaste,
             engine);
    addCheck(layout, QStringLiteral("Smart links"), "smartLinks", &C::smartLinks, &C::setSmartLinks, engine);
    addCheck(layout, QStringLiteral("Text substitution"), "textSubstitution", &C::textSubstitution,
             &C::setTextSubstitution, engine);
    addCheck(layout, QStringLiteral("Automatic lists"), "autoLists", &C::autoLists, &C::setAutoLists);
    addCheck(layout, QStringLiteral("Triple click selects a line"), "click3SelectLine", &C::click3SelectLine,
             &C::setClick3SelectLine, engine);
    addCheck(layout, QStringLiteral("Paste as plain text"), "plainPaste", &C::plainPaste, &C::setPlainPaste, engine);
    AddHeading(layout, QStringLiteral("Spelling"));
    addCheck(layout, QStringLiteral("Check spelling while typing"), "checkSpelling", &C::checkSpelling,
             &C::setCheckSpelling);
    addCheck(layout, QStringLiteral("Correct spelling automatically"), "correctSpelling", &C::correctSpelling,
             &C::setCorrectSpelling);
    // Bound like its neighbors, but also kept in an outlet, so the controller can reach the box
    // itself and not just its value.
    primaryLanguageButton = addCheck(layout, QStringLiteral("Use only your primary language"), "useOnlyPrimaryLanguage",
                                     &C::useOnlyPrimaryLanguage, &C::setUseOnlyPrimaryLanguage);
    AddHeading(layout, QStringLiteral("Calculator"));
    addCheck(layout, QStringLiteral("Calculate automatically"), "autoCalculate", &C::autoCalculate, &C::setAutoCalculate);
    addCheck(layout, QStringLiteral("Reverse Polish notation"), "RPNCalculator", &C::RPNCalculator, &C::setRPNCalculator);
    addCheck(layout, QStringLiteral("Allow scientific notation"), "allowScientific", &C::allowScientific,
             &C::setAllowScientific);
    layout->addStretch();
}

// Builds pane 3. Folder and backup actions are carried out by the controller; this method keeps
// the labels and the spinner in outlets, where results can be shown.
void NBPrefWindow::buildFilePane()
{
    QVBoxLayout *layout = nullptr;
    makePane(3, layout);
    // A folder row has two actions: the first picks another folder, the second shows the present
    // one. jumpToFolder tells folders apart by number: 0 here, 1 in the next row and 2 for
    // recordings in the record pane. The numbers must match what the controller expects.
    defaultPath = addFolderRow(layout, QStringLiteral("New notebooks are saved in:"), "defaultPath",
                               [this] { m_controller.changeDefaultPath(); }, [this] { m_controller.jumpToFolder(0); });
    openZidirPath = addFolderRow(layout, QStringLiteral("Files opened as notes are kept in:"), "openZidirPath",
                                 [this] { m_controller.changeOpenNotePath(); }, [this] { m_controller.jumpToFolder(1); });
    AddHeading(layout, QStringLiteral("Backups"));
    // Frequency and count share this step, which runs after either one has been stored.
    const auto backups = [this] { m_controller.changeBackupSetting(); };
    // The stored number is the one paired with the title, not its place in the list. Weekly is the
    // second item but stores 2, and the value 1 has no title here. New choices need their own
    // number; existing ones must keep theirs for saved settings to keep their meaning.
    addPopup<int32_t>(layout, QStringLiteral("Back up notebooks:"), "backupFrequency",
                      {{"Never", 0}, {"Weekly", 2}, {"Daily", 3}, {"Hourly", 4}}, &C::backupFrequency,
                      &C::setBackupFrequency, backups);
    // Here the number is the count itself: choosing 5, the fourth item, stores 5.
    addPopup<uint64_t>(layout, QStringLiteral("Backups kept per notebook:"), "backupCount",
                       {{"1", 1}, {"2", 2}, {"3", 3}, {"5", 5}, {"10", 10}, {"20", 20}}, &C::backupCount,
                       &C::setBackupCount, backups);
    auto *usageRow = new QHBoxLayout;
    auto *check = new QPushButton(QStringLiteral("Check Disk Usage"));
    check->setObjectName(QStringLiteral("checkBackupUsage"));
    backupUsageField = new QLabel;
    backupUsageField->setObjectName(QStringLiteral("backupUsageField"));
    backupSpinner = MakeSpinner();
    auto *open = new QPushButton(QStringLiteral("Open Backup\u2026"));
    usageRow->addWidget(check);
    usageRow->addWidget(backupSpinner);
    // The stretch gives the label the spare width, so the Open Backup button stays at the right
    // end whether or not the spinner is showing.
    usageRow->addWidget(backupUsageField, 1);
    usageRow->addWidget(open);
    layout->addLayout(usageRow);
    connect(check, &QPushButton::clicked, this, [this] { m_controller.checkBackupUsage(); });
    connect(open, &QPushButton::clicked, this, [this] { m_controller.openBackup(); });
    AddHeading(layout, QStringLiteral("Notebooks"));
    addCheck(layout, QStringLiteral("Lock notebooks when the computer sleeps"), "lockOnDeparture", &C::lockOnDeparture,
             &C::setLockOnDeparture);
    addCheck(layout, QStringLiteral("Reopen notebooks on their last page"), "honorLastPage", &C::honorLastPage,
             &C::setHonorLastPage);
    addButton(layout, QStringLiteral("Reset Warnings"), "resetWarnings", [this] { m_controller.resetWarnings(); });
    layout->addStretch();
}

// Builds pane 4. Its controls are bound through the helpers; preferWebPageButton is the one outlet
// set here.
void NBPrefWindow::buildImportPane()
{
    QVBoxLayout *layout = nullptr;
    makePane(4, layout);
    // Values and places happen to agree here, 0 to 2, but the value is what gets stored. Titles
    // can be moved around as long as each keeps its number.
    addPopup<int32_t>(layout, QStringLiteral("Files opened become notes on:"), "dropOption",
                      {{"the scratchpad", 0}, {"a new page", 1}, {"the current page", 2}}, &C::dropOption,
                      &C::setDropOption);
    addCheck(layout, QStringLiteral("Show dropped files as icons"), "dropAsIcon", &C::dropAsIcon, &C::setDropAsIcon);
    addCheck(layout, QStringLiteral("Use the files' own icons"), "importFileIcons", &C::importFileIcons,
             &C::setImportFileIcons);
    addCheck(layout, QStringLiteral("Show a preview of files"), "useFilePreview", &C::useFilePreview,
             &C::setUseFilePreview);
    addPopup<uint64_t>(layout, QStringLiteral("File icon size:"), "fileIconSize",
                       {{"32", 32}, {"64", 64}, {"128", 128}, {"256", 256}}, &C::fileIconSize, &C::setFileIconSize);
    preferWebPageButton = addCheck(layout, QStringLiteral("Dropped links become web pages"), "preferWebPages",
                                   &C::preferWebPages, &C::setPreferWebPages);
    // Plain mail, HTML copies, file links and the built-in importer call updateLumaret after
    // storing. The other boxes in this pane store their flag and stop there.
    addCheck(layout, QStringLiteral("Send mail as plain text"), "plainEmail", &C::plainEmail, &C::setPlainEmail,
             [this] { m_controller.updateLumaret(); });
    addCheck(layout, QStringLiteral("Copy as HTML too"), "copyHtml", &C::copyHtml, &C::setCopyHtml,
             [this] { m_controller.updateLumaret(); });
    addCheck(layout, QStringLiteral("Open links to files"), "openFileLinks", &C::openFileLinks, &C::setOpenFileLinks,
             [this] { m_controller.updateLumaret(); });
    addCheck(layout, QStringLiteral("Use the built-in importer for documents"), "preferBuiltinImporter",
             &C::preferBuiltinImporter, &C::setPreferBuiltinImporter, [this] { m_controller.updateLumaret(); });
    addCheck(layout, QStringLiteral("Number exported files"), "sequenceExportFiles", &C::sequenceExportFiles,
             &C::setSequenceExportFiles);
    layout->addStretch();
}

// Builds pane 5: one matrix for the digit keys, then check boxes for single keys and clicks.
void NBPrefWindow::buildKeyboardPane()
{
    QVBoxLayout *layout = nullptr;
    makePane(5, layout);
    // The row number goes straight to updateNumFunction, so a new title belongs at the end. Put in
    // after the drawing tools, it would move "Opens a notebook" from row 3 to row 4 and change
    // what a saved choice means.
    numFunctionMatrix = addMatrix(layout, QStringLiteral("Ctrl and a digit:"), "numFunctionMatrix",
                                  {QStringLiteral("Does nothing"), QStringLiteral("Chooses a drawing tool"),
                                   QStringLiteral("Chooses a highlight color"), QStringLiteral("Opens a notebook"),
                                   QStringLiteral("Assigns a tag")},
                                  Qt::Vertical, [this](int row) { m_controller.updateNumFunction(row); });
    AddHeading(layout, QStringLiteral("Keys"));
    // Return scrolling and click to select are the two boxes below that do without this step.
    const auto engine = [this] { m_controller.updateLumaret(); };
    addCheck(layout, QStringLiteral("Enter jumps to the next cell or field"), "enterKeyJumps", &C::enterKeyJumps,
             &C::setEnterKeyJumps, engine);
    addCheck(layout, QStringLiteral("Return scrolls the page"), "scrollOnReturn", &C::scrollOnReturn,
             &C::setScrollOnReturn);
    addCheck(layout, QStringLiteral("Arrow keys shrink a selected note"), "shrinkWithArrows", &C::shrinkWithArrows,
             &C::setShrinkWithArrows, engine);
    addCheck(layout, QStringLiteral("The context menu key does nothing"), "suppressContextKey", &C::suppressContextKey,
             &C::setSuppressContextKey, engine);
    addCheck(layout, QStringLiteral("Thick insertion point"), "thickInsertionPoint", &C::thickInsertionPoint,
             &C::setThickInsertionPoint, engine);
    addCheck(layout, QStringLiteral("A click selects a note"), "clickToSelect", &C::clickToSelect, &C::setClickToSelect);
    layout->addStretch();
}

// Builds pane 6. The section color row is made of plain widgets whose state is not loaded here;
// the controller reaches them through their outlets.
void NBPrefWindow::buildNavigationPane()
{
    QVBoxLayout *layout = nullptr;
    makePane(6, layout);
    addCheck(layout, QStringLiteral("Back and Forward go across notebooks"), "globalNav", &C::globalNav, &C::setGlobalNav,
             [this] { m_controller.toggleGlobalNav(); });
    addCheck(layout, QStringLiteral("Small navigator tabs"), "smallNavigator", &C::smallNavigator, &C::setSmallNavigator,
             [this] { m_controller.changeTabSize(); });
    addCheck(layout, QStringLiteral("Show default tags"), "showDefaultTags", &C::showDefaultTags, &C::setShowDefaultTags,
             [this] { m_controller.redrawNavigators(); });
    addCheck(layout, QStringLiteral("Number floating notes"), "numberFloaters", &C::numberFloaters,
             &C::setNumberFloaters, [this] { m_controller.toggleFloaterNumbering(); });
    addPopup<uint64_t>(layout, QStringLiteral("Recent pages remembered:"), "countOfRecentPages",
                       {{"5", 5}, {"10", 10}, {"20", 20}, {"40", 40}}, &C::countOfRecentPages, &C::setCountOfRecentPages);

    AddHeading(layout, QStringLiteral("Section colors"));
    // The scheme is stored first, and changeSectionScheme then runs with the new number already in
    // the controller.
    addPopup<int32_t>(layout, QStringLiteral("Color scheme:"), "sectionColorScheme",
                      {{"Classic", 0}, {"Bright", 1}, {"Pastel", 2}, {"Earth", 3}, {"Ocean", 4}},
                      &C::sectionColorScheme, &C::setSectionColorScheme, [this] { m_controller.changeSectionScheme(true); });
    sectionSchemeDisplay = new NBSectionSchemeView;
    // 8 * 24 makes the strip 192 wide; the 8 goes with the eight numbered colors offered in the
    // pop-up below.
    sectionSchemeDisplay->setFixedSize(8 * 24, 20);
    layout->addWidget(sectionSchemeDisplay);
    auto *row = new QHBoxLayout;
    sectionColorPopup = new QComboBox;
    sectionColorPopup->setObjectName(QStringLiteral("sectionColorPopup"));
    // Titles count from 1 but items from 0, so "Color 1" is item 0 and "Color 8" is item 7.
    for (int index = 0; index < 8; ++index) {
        sectionColorPopup->addItem(QStringLiteral("Color %1").arg(index + 1));
    }
    // A separator takes up an item number of its own. With it at 8, None is item 9, Custom is 10
    // and Automatic is 11, and chooseSectionColor receives these numbers. Removing the separator
    // or adding a color would shift them.
    sectionColorPopup->insertSeparator(8);
    sectionColorPopup->addItem(QStringLiteral("None"));
    sectionColorPopup->addItem(QStringLiteral("Custom\u2026"));
    sectionColorPopup->addItem(QStringLiteral("Automatic"));
    colorSchemeDisplay = new NBColorWell(kNoKolor);
    colorSchemeDisplay->setObjectName(QStringLiteral("colorSchemeDisplay"));
    overrideButton = new QCheckBox(QStringLiteral("Use for every section"));
    overrideButton->setObjectName(QStringLiteral("overrideColor"));
    row->addWidget(new QLabel(QStringLiteral("New sections:")));
    row->addWidget(sectionColorPopup);
    row->addWidget(colorSchemeDisplay);
    row->addWidget(overrideButton);
    row->addStretch();
    layout->addLayout(row);
    // activated is sent when the user picks an item, even the one already shown, so Custom can be
    // chosen twice in a row. Setting the item from code does not send it.
    connect(sectionColorPopup, &QComboBox::activated, this, [this](int item) { m_controller.chooseSectionColor(item); });
    connect(colorSchemeDisplay, &NBColorWell::kolorChanged, this,
            [this] { m_controller.colorSchemeChanged(colorSchemeDisplay->kolor()); });
    // The flag has to be stored before the redraw, or the navigators would be redrawn while the
    // old choice still held. As toggled also follows setChecked, a change of state made by code
    // takes this path too.
    connect(overrideButton, &QCheckBox::toggled, this, [this](bool on) {
        m_controller.setOverrideColor(on);
        m_controller.redrawNavigators();
    });

    // The choices lie side by side, so the number called row here counts them from left to right:
    // 0 for the desktop's preference, 1 for Never, 2 for Always.
    tabOverrideMatrix = addMatrix(layout, QStringLiteral("Notebook windows open in tabs:"), "tabOverrideMatrix",
                                  {QStringLiteral("As the desktop prefers"), QStringLiteral("Never"), QStringLiteral("Always")},
                                  Qt::Horizontal, [this](int row) { m_controller.changeTabOverride(row); });
    layout->addStretch();
}

// Builds pane 7. The template tree and the zoom controls are left for the controller to fill and
// set, while the check boxes for notes and titles are bound here.
void NBPrefWindow::buildNewPagesPane()
{
    QVBoxLayout *layout = nullptr;
    makePane(7, layout);
    layout->addWidget(new QLabel(QStringLiteral("Template of new pages:")));
    templateOutline = new QTreeWidget;
    templateOutline->setObjectName(QStringLiteral("templateOutline"));
    templateOutline->setHeaderHidden(true);
    templateOutline->setFixedHeight(150);
    layout->addWidget(templateOutline);
    // The controller is told the item's title, not its place in the tree, so two items with equal
    // titles would look the same to it. Expanding an item from code sends this signal as well.
    connect(templateOutline, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem *item) { m_controller.setExpand(true, item->text(0)); });
    connect(templateOutline, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem *item) { m_controller.setExpand(false, item->text(0)); });
    connect(templateOutline, &QTreeWidget::itemSelectionChanged, this, [this] { m_controller.templateSelectionChanged(); });

    auto *zoomRow = new QHBoxLayout;
    zoomPopup = new QComboBox;
    zoomPopup->setObjectName(QStringLiteral("zoomPopup"));
    // The percentage is kept as the item's data next to its title, so the handler below need not
    // parse "125%" or rely on the order of the list.
    for (int percent : {50, 75, 100, 125, 150, 200, 300, 400})
        zoomPopup->addItem(QStringLiteral("%1%").arg(percent), percent);
    globalZoomButton = new QCheckBox(QStringLiteral("Use the current page's zoom everywhere"));
    globalZoomButton->setObjectName(QStringLiteral("globalZoomButton"));
    zoomRow->addWidget(new QLabel(QStringLiteral("Zoom:")));
    zoomRow->addWidget(zoomPopup);
    zoomRow->addWidget(globalZoomButton);
    zoomRow->addStretch();
    layout->addLayout(zoomRow);
    // The signal brings an item number, which is turned into a percentage first: item 3 holds 125,
    // so changeZoom gets 125.
    connect(zoomPopup, &QComboBox::activated, this,
            [this](int index) { m_controller.changeZoom(zoomPopup->itemData(index).toInt()); });
    // clicked, unlike toggled, is not sent by setChecked. The box can be set from code without
    // calling toggleGlobalZoom.
    connect(globalZoomButton, &QCheckBox::clicked, this, [this](bool on) { m_controller.toggleGlobalZoom(on); });

    AddHeading(layout, QStringLiteral("New text notes"));
    addCheck(layout, QStringLiteral("Have a border"), "newTextBorder", &C::newTextBorder, &C::setNewTextBorder);
    addCheck(layout, QStringLiteral("Show their date"), "newTextDate", &C::newTextDate, &C::setNewTextDate);
    addCheck(layout, QStringLiteral("Grow as you type"), "expandNewText", &C::expandNewText, &C::setExpandNewText);
    addButton(layout, QStringLiteral("Forget Default Text Note Width"), "clearDefaultWidth",
              [this] { m_controller.clearDefaultWidth(8); });
    AddHeading(layout, QStringLiteral("Page titles"));
    addCheck(layout, QStringLiteral("Show the title"), "showTitle", &C::showTitle, &C::setShowTitle);
    addCheck(layout, QStringLiteral("Show the date in the title"), "showTitleDate", &C::showTitleDate,
             &C::setShowTitleDate);
    layout->addStretch();
}

// Builds pane 8. The pop-up, the boxes and the interval are bound to stored values, while the well
// reports a new color through changePdfColor.
void NBPrefWindow::buildPdfPane()
{
    QVBoxLayout *layout = nullptr;
    makePane(8, layout);
    addPopup<int32_t>(layout, QStringLiteral("PDF files become:"), "pdfImportOption",
                      {{"one PDF note", 0}, {"one note per page", 1}, {"one page per PDF page", 2}},
                      &C::pdfImportOption, &C::setPdfImportOption);
    addCheck(layout, QStringLiteral("A one-page PDF becomes a picture"), "singlePagePDFAsImage",
             &C::singlePagePDFAsImage, &C::setSinglePagePDFAsImage);
    addCheck(layout, QStringLiteral("Prefer PDF pictures"), "preferPDFImages", &C::preferPDFImages,
             &C::setPreferPDFImages);
    // Accepts 0 to 2743200 EMU, so pages may also follow each other without a gap.
    pdfIntervalField = addMeasureField(layout, QStringLiteral("Space between PDF pages:"), "pdfIntervalField", 0,
                                       kThreeInches, &C::pdfInterval, &C::setPdfInterval, pdfIntervalFormatter);
    pdfColorWell = addWell(layout, QStringLiteral("Background of PDF notes"), "pdfBackgroundColor",
                           m_controller.pdfBackgroundKolor(), Kolor{255, 255, 255, 100},
                           [this] { m_controller.changePdfColor(); });
    layout->addStretch();
}

// Builds pane 9. The two device pop-ups start empty; their items come through the outlets.
void NBPrefWindow::buildRecordPane()
{
    QVBoxLayout *layout = nullptr;
    makePane(9, layout);
    auto *grid = new QGridLayout;
    audioPopup = new QComboBox;
    audioPopup->setObjectName(QStringLiteral("audioPopup"));
    audioPopup->setMinimumWidth(320);
    videoPopup = new QComboBox;
    videoPopup->setObjectName(QStringLiteral("videoPopup"));
    videoPopup->setMinimumWidth(320);
    avSpinner = MakeSpinner();
    grid->addWidget(new QLabel(QStringLiteral("Microphone:")), 0, 0);
    grid->addWidget(audioPopup, 0, 1);
    grid->addWidget(avSpinner, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Camera:")), 1, 0);
    grid->addWidget(videoPopup, 1, 1);
    // Column 3 holds nothing. Giving it the stretch lets it soak up the spare width, so the
    // pop-ups and the spinner stay together at the left.
    grid->setColumnStretch(3, 1);
    layout->addLayout(grid);
    // The item number sent by the signal is dropped here, so the controller has to read the choice
    // from audioPopup. The camera pop-up works the same way.
    connect(audioPopup, &QComboBox::activated, this, [this] { m_controller.changeAudioInput(); });
    connect(videoPopup, &QComboBox::activated, this, [this] { m_controller.changeVideoInput(); });
    // What is stored is an index, not a size: 640 by 480 stores 2. Code that reads the setting
    // must use the same numbering, so a new size should get a new number instead of renumbering
    // the others.
    addPopup<uint64_t>(layout, QStringLiteral("Video size:"), "videoSizeIndex",
                       {{"320 \u00d7 240", 0}, {"352 \u00d7 288", 1}, {"640 \u00d7 480", 2}, {"960 \u00d7 540", 3},
                        {"1280 \u00d7 720", 4}},
                       &C::videoSizeIndex, &C::setVideoSizeIndex);
    addCheck(layout, QStringLiteral("Mark the recording's time in new text notes"), "makeAVCheckpoints",
             &C::makeAVCheckpoints, &C::setMakeAVCheckpoints);
    recordingPathButton = addFolderRow(layout, QStringLiteral("Recordings are kept in:"), "recordingPath",
                                       [this] { m_controller.changeRecordingLocation(); },
                                       [this] { m_controller.jumpToFolder(2); });
    layout->addStretch();
}

// Builds pane 10. The table lists the keys with their texts, and the editor below changes the text
// of the current row. The controller holds the texts, and both directions go through it.
void NBPrefWindow::buildShortcutPane()
{
    QVBoxLayout *layout = nullptr;
    makePane(10, layout);
    layout->addWidget(new QLabel(QStringLiteral("Text typed by the function keys:")));
    shortcutTable = new QTableWidget(kShortcutCount, 2);
    shortcutTable->setObjectName(QStringLiteral("shortcutTable"));
    shortcutTable->setHorizontalHeaderLabels({QStringLiteral("Key"), QStringLiteral("Text")});
    shortcutTable->verticalHeader()->hide();
    shortcutTable->horizontalHeader()->setStretchLastSection(true);
    shortcutTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    shortcutTable->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells cannot be edited in place; changes come through the editor below, which passes them to
    // the controller.
    shortcutTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    shortcutTable->setColumnWidth(0, 50);
    shortcutTable->setFixedHeight(230);
    layout->addWidget(shortcutTable);
    shortcutText = new QPlainTextEdit;
    shortcutText->setObjectName(QStringLiteral("shortcutText"));
    shortcutText->setFixedHeight(80);
    layout->addWidget(shortcutText);
    // Kept with the window's refreshers so the table can be filled again later. setItem deletes
    // the item it replaces, so running this repeatedly leaves no old items behind.
    m_refreshers.push_back([this] {
        for (int row = 0; row < kShortcutCount; ++row) {
            // Rows and the controller's key numbers count from 0, the labels from 1: row 0 is
            // labelled F1 and asks for key 0. A key without a text shows an empty cell.
            shortcutTable->setItem(row, 0, new QTableWidgetItem(QStringLiteral("F%1").arg(row + 1)));
            shortcutTable->setItem(row, 1, new QTableWidgetItem(m_controller.shortcutForFkey(uint32_t(row)).value_or(QString())));
        }
    });
    // Runs the refresher just added, which is still the last in the list. The table must be filled
    // before the editor is connected, because the handler below uses the item in column 1, and a
    // cell without one would give a null pointer.
    m_refreshers.back()();
    connect(shortcutTable, &QTableWidget::itemSelectionChanged, this, [this] { m_controller.setShortcutText(); });
    // textChanged is sent for typing and also when code replaces the text, so filling the editor
    // while a row is current runs this handler too.
    connect(shortcutText, &QPlainTextEdit::textChanged, this, [this] {
        // With no current cell the row is -1. Typing then changes no shortcut, and the return
        // keeps a negative row from reaching the controller or the table.
        const int row = shortcutTable->currentRow();
        if (row < 0)
            return;
        m_controller.changeShortcutText(row, shortcutText->toPlainText());
        // The cell takes its text back from the controller and not from the editor, so it shows
        // what was stored.
        shortcutTable->item(row, 1)->setText(m_controller.shortcutForFkey(uint32_t(row)).value_or(QString()));
    });
    layout->addStretch();
}

// Builds pane 11. Units come first, followed by the tab width, calculator digits and switches for
// showing and drawing text.
void NBPrefWindow::buildTextPane()
{
    QVBoxLayout *layout = nullptr;
    makePane(11, layout);
    // The unit constants are stored as the values, so the order of the titles is free. The rulers
    // are redrawn after the new unit has been stored.
    addPopup<int32_t>(layout, QStringLiteral("Units:"), "defaultUnits",
                      {{"Points", kUnitPoints}, {"Inches", kUnitInches}, {"Fractions of an inch", kUnitInchFractions},
                       {"Millimeters", kUnitMillimetres}, {"Centimeters", kUnitCentimetres}, {"Picas", kUnitPicas}},
                      &C::defaultUnits, &C::setDefaultUnits, [this] { m_controller.redrawRulers(); });
    // The range is 57150 to 914400 EMU. Unlike the other two measure fields, this one does not
    // start at 0, so a tab width of zero is out of range.
    tabWidthField = addMeasureField(layout, QStringLiteral("Default tab width:"), "tabWidthField", kSixteenthInch,
                                    kOneInch, &C::defaultTabWidth, &C::setDefaultTabWidth, tabFormatter);
    addPopup<uint64_t>(layout, QStringLiteral("Calculator digits:"), "significantDigits",
                       {{"4", 4}, {"6", 6}, {"8", 8}, {"10", 10}, {"12", 12}}, &C::significantDigits,
                       &C::setSignificantDigits);
    AddHeading(layout, QStringLiteral("Showing text"));
    addCheck(layout, QStringLiteral("Show invisible characters"), "showInvisibles", &C::showInvisibles,
             &C::setShowInvisibles);
    // This step posts a notification instead of calling the controller, so whoever observes that
    // name can respond. It captures nothing because it needs neither the window nor the
    // controller.
    addCheck(layout, QStringLiteral("Show page breaks"), "showPageBreaks", &C::showPageBreaks, &C::setShowPageBreaks,
             [] { platform::Center().postNotification(QStringLiteral("hfquilo.pageBreak")); });
    addCheck(layout, QStringLiteral("Align text to the page's grid"), "alignTextToGrid", &C::alignTextToGrid,
             &C::setAlignTextToGrid);
    addCheck(layout, QStringLiteral("Show the ruler in new windows"), "startRuler", &C::startRuler, &C::setStartRuler);
    addCheck(layout, QStringLiteral("Blue ruler"), "blueRuler", &C::blueRuler, &C::setBlueRuler);
    addCheck(layout, QStringLiteral("Angles in degrees"), "useDegrees", &C::useDegrees, &C::setUseDegrees);
    AddHeading(layout, QStringLiteral("Drawing"));
    addCheck(layout, QStringLiteral("Return to the selection tool after drawing"), "resetDrawing", &C::resetDrawing,
             &C::setResetDrawing, [this] { m_controller.changeDrawingReset(); });
    addCheck(layout, QStringLiteral("Drawing ignores the grid"), "drawingIgnoreSnap", &C::drawingIgnoreSnap,
             &C::setDrawingIgnoreSnap);
    layout->addStretch();
}
