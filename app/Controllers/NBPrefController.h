#pragma once

#include "Model/NBDateText.h"
#include "Model/NBTemplate.h"

#include "BWColor.h"
#include "bwDayIndex.h"
#include "bwKolor.h"
#include "bwMeasure.h"

#include <QFont>
#include <QPageLayout>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <array>
#include <functional>
#include <memory>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

class BWPreferences;
class NBPrefWindow;
class QWidget;

// The casing colour of a note being edited, unless the user chose another.
inline constexpr Kolor kDefaultCasingKolor{97, 155, 235, 100};

// One of the eight text highlighter colours and its name.
struct NBHighlight
{
    QString name;
    Kolor kolor;

    bool operator==(const NBHighlight &) const = default;
};

struct BorderSpec;

// A named note border style as stored: its name and the "border" record's
// text, kept as read and written back unchanged.
struct NBNoteBorderStyle
{
    QString name;
    QString xml;

    bool operator==(const NBNoteBorderStyle &) const = default;
};

// The border a named style stores.
BorderSpec BorderOfStyle(const NBNoteBorderStyle &style);

inline constexpr int kHighlightCount = 8;
inline constexpr int kFavoriteLinkGroups = 8;
inline constexpr int kShortcutCount = 12;
inline constexpr int kNoteTypeSlots = 12;  // default sizes by note type code 0 to 11

// Set by the application delegate before the preferences controller is first
// used, when launch asks for a safe start.
extern bool g_safeStart;

// The one holder of the user's preferences: every stored value is a property,
// read from the preferences store when the controller is made, and read and
// changed by the rest of the program only through its accessors. Setters only
// store (setShowTitleDate also tells the title notes).
//
// Writing. The dictionary written starts as everything read at launch, so a
// run that changes nothing loses nothing: keys of other owners, and keys
// this controller writes only under a condition, stay as they were until the
// controller decides otherwise. savePreferences puts every preference into
// that dictionary (a conditional key not due is taken out of it, and the keys
// of older versions, which loading has turned into current ones, go too);
// writeIfChanged then writes the file through the store's safe replacement
// when the dictionary differs from the one last written. The application calls
// it when the preferences window closes, on its 45-second save tick and at quit,
// so a crash loses at most the changes of the last tick.
//
// Main thread only.
class NBPrefController
{
public:
    // The controller the program reads: the one installed, else the one on
    // the shared store, made on first use and never freed.
    static NBPrefController &sharedInstance();
    // Makes the controller (none: the one on the shared store) the one every
    // part of the program reads; it must outlive its installation.
    static void installShared(NBPrefController *controller);

    // Reads every preference from the store (whose reading must still be
    // open); the application has the shared one, tests make their own.
    explicit NBPrefController(BWPreferences &store, bool safeStart = false);
    ~NBPrefController();
    NBPrefController(const NBPrefController &) = delete;
    NBPrefController &operator=(const NBPrefController &) = delete;

    // Puts every preference into the store's writing dictionary.
    void savePreferences() { savePreferencesInto(m_store); }
    // The same into another store, which then holds what a file written from
    // nothing but this controller would.
    void savePreferencesInto(BWPreferences &store);
    // savePreferences, then writes the file when anything differs from what
    // was last written (or read); true when it wrote.
    bool writeIfChanged();

    // ---- Fonts and colours ----
    const QFont &defaultFont() const { return m_defaultFont; }
    void setDefaultFont(const QFont &font) { m_defaultFont = font; }
    Kolor backgroundKolor() const { return m_backgroundKolor; }
    void setBackgroundKolor(Kolor kolor) { m_backgroundKolor = kolor; }
    const BWColor &backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const BWColor &color) { m_backgroundColor = color; }
    const BWColor &defaultColor() const { return m_defaultColor; }
    void setDefaultColor(const BWColor &color) { m_defaultColor = color; }
    Kolor defaultSectionKolor() const { return m_defaultSectionKolor; }
    void setDefaultSectionKolor(Kolor kolor) { m_defaultSectionKolor = kolor; }
    int64_t defaultSectionColorIndex() const { return m_defaultSectionColorIndex; }
    void setDefaultSectionColorIndex(int64_t index) { m_defaultSectionColorIndex = index; }
    bool overrideColor() const { return m_overrideColor; }
    void setOverrideColor(bool value) { m_overrideColor = value; }
    int32_t sectionColorScheme() const { return m_sectionColorScheme; }
    void setSectionColorScheme(int32_t scheme) { m_sectionColorScheme = scheme; }
    Kolor defaultKolor() const { return m_defaultKolor; }
    void setDefaultKolor(Kolor kolor) { m_defaultKolor = kolor; }
    Kolor casingKolor() const { return m_casingKolor; }
    void setCasingKolor(Kolor kolor) { m_casingKolor = kolor; }
    Kolor floaterBackgroundKolor() const { return m_floaterBackgroundKolor; }
    void setFloaterBackgroundKolor(Kolor kolor) { m_floaterBackgroundKolor = kolor; }
    Kolor pdfBackgroundKolor() const { return m_pdfBackgroundKolor; }
    void setPdfBackgroundKolor(Kolor kolor) { m_pdfBackgroundKolor = kolor; }
    Kolor titleRowKolor() const { return m_titleRowKolor; }
    void setTitleRowKolor(Kolor kolor) { m_titleRowKolor = kolor; }
    bool solidTitleRow() const { return m_solidTitleRow; }
    void setSolidTitleRow(bool value) { m_solidTitleRow = value; }
    Kolor navHighlightKolor() const { return m_navHighlightKolor; }
    void setNavHighlightKolor(Kolor kolor) { m_navHighlightKolor = kolor; }
    Kolor gutterKolor() const { return m_gutterKolor; }
    void setGutterKolor(Kolor kolor) { m_gutterKolor = kolor; }
    const BWColor &casingColor() const { return m_casingColor; }
    void setCasingColor(const BWColor &color) { m_casingColor = color; }
    const BWColor &floaterBackgroundColor() const { return m_floaterBackgroundColor; }
    void setFloaterBackgroundColor(const BWColor &color) { m_floaterBackgroundColor = color; }
    const BWColor &pdfBackgroundColor() const { return m_pdfBackgroundColor; }
    void setPdfBackgroundColor(const BWColor &color) { m_pdfBackgroundColor = color; }
    const BWColor &titleRowColor() const { return m_titleRowColor; }
    void setTitleRowColor(const BWColor &color) { m_titleRowColor = color; }
    // None until the user picks one.
    const std::optional<BWColor> &navHighlightColor() const { return m_navHighlightColor; }
    void setNavHighlightColor(const std::optional<BWColor> &color) { m_navHighlightColor = color; }
    const BWColor &gutterColor() const { return m_gutterColor; }
    void setGutterColor(const BWColor &color) { m_gutterColor = color; }
    std::array<NBHighlight, kHighlightCount> &highlightDicts() { return m_highlights; }
    const std::array<NBHighlight, kHighlightCount> &highlightDicts() const { return m_highlights; }
    Kolor mostRecentHighlight() const { return m_mostRecentHighlight; }
    void setMostRecentHighlight(Kolor kolor) { m_mostRecentHighlight = kolor; }

    // ---- Drawing ----
    Kolor fillKolor() const { return m_fillKolor; }
    void setFillKolor(Kolor kolor) { m_fillKolor = kolor; }
    Kolor lineKolor() const { return m_lineKolor; }
    void setLineKolor(Kolor kolor) { m_lineKolor = kolor; }
    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double width) { m_lineWidth = width; }
    bool arrowOnEnd() const { return m_arrowOnEnd; }
    void setArrowOnEnd(bool value) { m_arrowOnEnd = value; }
    bool arrowOnStart() const { return m_arrowOnStart; }
    void setArrowOnStart(bool value) { m_arrowOnStart = value; }

    // ---- Navigation, zoom and windows ----
    uint64_t countOfRecentPages() const { return m_countOfRecentPages; }
    void setCountOfRecentPages(uint64_t count) { m_countOfRecentPages = count; }
    double zoomValue() const { return m_zoomValue; }
    void setZoomValue(double zoom) { m_zoomValue = zoom; }
    double globalZoom() const { return m_globalZoom; }
    void setGlobalZoom(double zoom) { m_globalZoom = zoom; }
    double helpZoom() const { return m_helpZoom; }
    void setHelpZoom(double zoom) { m_helpZoom = zoom; }
    int32_t ruleLine() const { return m_ruleLine; }
    void setRuleLine(int32_t type) { m_ruleLine = type; }

    // ---- Recording ----
    uint64_t videoSizeIndex() const { return m_videoSizeIndex; }
    void setVideoSizeIndex(uint64_t index) { m_videoSizeIndex = index; }
    const QString &preferredAudioGuid() const { return m_preferredAudioGuid; }
    void setPreferredAudioGuid(const QString &guid) { m_preferredAudioGuid = guid; }
    const QString &preferredVideoGuid() const { return m_preferredVideoGuid; }
    void setPreferredVideoGuid(const QString &guid) { m_preferredVideoGuid = guid; }
    const QString &recordingPath() const { return m_recordingPath; }
    void setRecordingPath(const QString &path) { m_recordingPath = path; }
    const QString &openNoteFilePath() const { return m_openNoteFilePath; }
    void setOpenNoteFilePath(const QString &path) { m_openNoteFilePath = path; }

    // ---- Search ----
    const QString &searchString() const { return m_searchString; }
    void setSearchString(const QString &text) { m_searchString = text; }
    const QString &replaceString() const { return m_replaceString; }
    void setReplaceString(const QString &text) { m_replaceString = text; }
    const QString &searchTagGuid() const { return m_searchTagGuid; }
    void setSearchTagGuid(const QString &guid) { m_searchTagGuid = guid; }
    DayIndex searchStartDate() const { return m_searchStartDate; }
    void setSearchStartDate(DayIndex day) { m_searchStartDate = day; }
    DayIndex searchEndDate() const { return m_searchEndDate; }
    void setSearchEndDate(DayIndex day) { m_searchEndDate = day; }
    bool searchUseModDate() const { return m_searchUseModDate; }
    void setSearchUseModDate(bool value) { m_searchUseModDate = value; }
    bool searchTags() const { return m_searchTags; }
    void setSearchTags(bool value) { m_searchTags = value; }
    int32_t searchScope() const { return m_searchScope; }
    void setSearchScope(int32_t scope) { m_searchScope = scope; }
    bool wholeWords() const { return m_wholeWords; }
    void setWholeWords(bool value) { m_wholeWords = value; }
    bool ignoreCase() const { return m_ignoreCase; }
    void setIgnoreCase(bool value) { m_ignoreCase = value; }
    int32_t searchSort() const { return m_searchSort; }
    void setSearchSort(int32_t sort) { m_searchSort = sort; }

    // ---- Printing ----
    // The paper and its orientation (the margins are the four below).
    const QPageLayout &printInfo() const { return m_printInfo; }
    void setPrintInfo(const QPageLayout &layout) { m_printInfo = layout; }
    bool scaleToFit() const { return m_scaleToFit; }
    void setScaleToFit(bool value) { m_scaleToFit = value; }
    int32_t printScope() const { return m_printScope; }
    void setPrintScope(int32_t scope) { m_printScope = scope; }
    bool pageFooter() const { return m_pageFooter; }
    void setPageFooter(bool value) { m_pageFooter = value; }
    bool suppressPrintBackground() const { return m_suppressPrintBackground; }
    void setSuppressPrintBackground(bool value) { m_suppressPrintBackground = value; }
    measure marginLeft() const { return m_marginLeft; }
    void setMarginLeft(measure margin) { m_marginLeft = margin; }
    measure marginTop() const { return m_marginTop; }
    void setMarginTop(measure margin) { m_marginTop = margin; }
    measure marginRight() const { return m_marginRight; }
    void setMarginRight(measure margin) { m_marginRight = margin; }
    measure marginBottom() const { return m_marginBottom; }
    void setMarginBottom(measure margin) { m_marginBottom = margin; }
    bool marginsSet() const;

    // ---- Backups ----
    uint64_t backupCount() const { return m_backupCount; }
    void setBackupCount(uint64_t count) { m_backupCount = count; }
    int32_t backupFrequency() const { return m_backupFrequency; }
    void setBackupFrequency(int32_t frequency) { m_backupFrequency = frequency; }
    bool backupsActive() const { return m_backupCount != 0 && m_backupFrequency != 0; }

    // ---- Sorting of text ----
    bool sortWholeDoc() const { return m_sortWholeDoc; }
    void setSortWholeDoc(bool value) { m_sortWholeDoc = value; }
    bool useStopList() const { return m_useStopList; }
    void setUseStopList(bool value) { m_useStopList = value; }
    bool sortReverse() const { return m_sortReverse; }
    void setSortReverse(bool value) { m_sortReverse = value; }
    bool emptyCellsSink() const { return m_emptyCellsSink; }
    void setEmptyCellsSink(bool value) { m_emptyCellsSink = value; }
    bool sortNumerically() const { return m_sortNumerically; }
    void setSortNumerically(bool value) { m_sortNumerically = value; }

    // ---- Flags (default NO) ----
    bool alignTextToGrid() const { return m_alignTextToGrid; }
    void setAlignTextToGrid(bool value) { m_alignTextToGrid = value; }
    bool allowDarkMode() const { return m_allowDarkMode; }
    void setAllowDarkMode(bool value) { m_allowDarkMode = value; }
    bool click3SelectLine() const { return m_click3SelectLine; }
    void setClick3SelectLine(bool value) { m_click3SelectLine = value; }
    bool correctSpelling() const { return m_correctSpelling; }
    void setCorrectSpelling(bool value) { m_correctSpelling = value; }
    bool drawingIgnoreSnap() const { return m_drawingIgnoreSnap; }
    void setDrawingIgnoreSnap(bool value) { m_drawingIgnoreSnap = value; }
    bool dropAsIcon() const { return m_dropAsIcon; }
    void setDropAsIcon(bool value) { m_dropAsIcon = value; }
    bool explicitCloudUpdate() const { return m_explicitCloudUpdate; }
    void setExplicitCloudUpdate(bool value) { m_explicitCloudUpdate = value; }
    bool importFileIcons() const { return m_importFileIcons; }
    void setImportFileIcons(bool value) { m_importFileIcons = value; }
    bool lockOnDeparture() const { return m_lockOnDeparture; }
    void setLockOnDeparture(bool value) { m_lockOnDeparture = value; }
    bool makeAVCheckpoints() const { return m_makeAVCheckpoints; }
    void setMakeAVCheckpoints(bool value) { m_makeAVCheckpoints = value; }
    bool newTextBorder() const { return m_newTextBorder; }
    void setNewTextBorder(bool value) { m_newTextBorder = value; }
    bool newTextDate() const { return m_newTextDate; }
    void setNewTextDate(bool value) { m_newTextDate = value; }
    // What the insert-date dialog chose for the date text.
    const DateTextOptions &dateTextOptions() const { return m_dateTextOptions; }
    void setDateTextOptions(const DateTextOptions &options) { m_dateTextOptions = options; }
    bool openFileLinks() const { return m_openFileLinks; }
    void setOpenFileLinks(bool value) { m_openFileLinks = value; }
    bool plainEmail() const { return m_plainEmail; }
    void setPlainEmail(bool value) { m_plainEmail = value; }
    bool plainPaste() const { return m_plainPaste; }
    void setPlainPaste(bool value) { m_plainPaste = value; }
    bool RPNCalculator() const { return m_RPNCalculator; }
    void setRPNCalculator(bool value) { m_RPNCalculator = value; }
    bool sequenceExportFiles() const { return m_sequenceExportFiles; }
    void setSequenceExportFiles(bool value) { m_sequenceExportFiles = value; }
    bool seriousLook() const { return m_seriousLook; }
    void setSeriousLook(bool value) { m_seriousLook = value; }
    bool showDrawingTools() const { return m_showDrawingTools; }
    void setShowDrawingTools(bool value) { m_showDrawingTools = value; }
    bool showInvisibles() const { return m_showInvisibles; }
    void setShowInvisibles(bool value) { m_showInvisibles = value; }
    bool showMenuWidget() const { return m_showMenuWidget; }
    void setShowMenuWidget(bool value) { m_showMenuWidget = value; }
    bool showPageBreaks() const { return m_showPageBreaks; }
    void setShowPageBreaks(bool value) { m_showPageBreaks = value; }
    bool showWordCount() const { return m_showWordCount; }
    void setShowWordCount(bool value) { m_showWordCount = value; }
    bool smallNavigator() const { return m_smallNavigator; }
    void setSmallNavigator(bool value) { m_smallNavigator = value; }
    bool snapToGrid() const { return m_snapToGrid; }
    void setSnapToGrid(bool value) { m_snapToGrid = value; }
    bool startRuler() const { return m_startRuler; }
    void setStartRuler(bool value) { m_startRuler = value; }
    bool suppressBackupWarning() const { return m_suppressBackupWarning; }
    void setSuppressBackupWarning(bool value) { m_suppressBackupWarning = value; }
    bool suppressDropboxWarning() const { return m_suppressDropboxWarning; }
    void setSuppressDropboxWarning(bool value) { m_suppressDropboxWarning = value; }
    bool suppressPDFDWarning() const { return m_suppressPDFDWarning; }
    void setSuppressPDFDWarning(bool value) { m_suppressPDFDWarning = value; }
    bool suppressSimpleSyncWarning() const { return m_suppressSimpleSyncWarning; }
    void setSuppressSimpleSyncWarning(bool value) { m_suppressSimpleSyncWarning = value; }
    // The synchronisation last chosen for a new shared notebook: simple, or merging.
    bool simpleSync() const { return m_simpleSync; }
    void setSimpleSync(bool value) { m_simpleSync = value; }
    bool thickInsertionPoint() const { return m_thickInsertionPoint; }
    void setThickInsertionPoint(bool value) { m_thickInsertionPoint = value; }
    bool useDegrees() const { return m_useDegrees; }
    void setUseDegrees(bool value) { m_useDegrees = value; }
    bool useFilePreview() const { return m_useFilePreview; }
    void setUseFilePreview(bool value) { m_useFilePreview = value; }
    bool useOnlyPrimaryLanguage() const { return m_useOnlyPrimaryLanguage; }
    void setUseOnlyPrimaryLanguage(bool value) { m_useOnlyPrimaryLanguage = value; }
    bool suppressContextKey() const { return m_suppressContextKey; }
    void setSuppressContextKey(bool value) { m_suppressContextKey = value; }

    // ---- Flags (default YES) ----
    bool autoCalculate() const { return m_autoCalculate; }
    void setAutoCalculate(bool value) { m_autoCalculate = value; }
    bool allowScientific() const { return m_allowScientific; }
    void setAllowScientific(bool value) { m_allowScientific = value; }
    bool autoLists() const { return m_autoLists; }
    void setAutoLists(bool value) { m_autoLists = value; }
    bool blueRuler() const { return m_blueRuler; }
    void setBlueRuler(bool value) { m_blueRuler = value; }
    bool checkSpelling() const { return m_checkSpelling; }
    void setCheckSpelling(bool value) { m_checkSpelling = value; }
    bool clickToSelect() const { return m_clickToSelect; }
    void setClickToSelect(bool value) { m_clickToSelect = value; }
    bool copyHtml() const { return m_copyHtml; }
    void setCopyHtml(bool value) { m_copyHtml = value; }
    bool enterKeyJumps() const { return m_enterKeyJumps; }
    void setEnterKeyJumps(bool value) { m_enterKeyJumps = value; }
    bool expandNewText() const { return m_expandNewText; }
    void setExpandNewText(bool value) { m_expandNewText = value; }
    bool globalNav() const { return m_globalNav; }
    void setGlobalNav(bool value) { m_globalNav = value; }
    bool honorLastPage() const { return m_honorLastPage; }
    void setHonorLastPage(bool value) { m_honorLastPage = value; }
    bool numberFloaters() const { return m_numberFloaters; }
    void setNumberFloaters(bool value) { m_numberFloaters = value; }
    bool resetDrawing() const { return m_resetDrawing; }
    void setResetDrawing(bool value) { m_resetDrawing = value; }
    bool scrollOnReturn() const { return m_scrollOnReturn; }
    void setScrollOnReturn(bool value) { m_scrollOnReturn = value; }
    bool showDefaultTags() const { return m_showDefaultTags; }
    void setShowDefaultTags(bool value) { m_showDefaultTags = value; }
    bool showImageSize() const { return m_showImageSize; }
    void setShowImageSize(bool value) { m_showImageSize = value; }
    bool showPageInWindowTitle() const { return m_showPageInWindowTitle; }
    void setShowPageInWindowTitle(bool value) { m_showPageInWindowTitle = value; }
    bool showTitle() const { return m_showTitle; }
    void setShowTitle(bool value) { m_showTitle = value; }
    bool showTitleDate() const { return m_showTitleDate; }
    // Also posts "hfquilo.pageBreak": title notes redraw with or without the date.
    void setShowTitleDate(bool value);
    bool shrinkWithArrows() const { return m_shrinkWithArrows; }
    void setShrinkWithArrows(bool value) { m_shrinkWithArrows = value; }
    bool smartCopyPaste() const { return m_smartCopyPaste; }
    void setSmartCopyPaste(bool value) { m_smartCopyPaste = value; }
    bool smartLinks() const { return m_smartLinks; }
    void setSmartLinks(bool value) { m_smartLinks = value; }
    bool smartQuotes() const { return m_smartQuotes; }
    void setSmartQuotes(bool value) { m_smartQuotes = value; }
    bool textSubstitution() const { return m_textSubstitution; }
    void setTextSubstitution(bool value) { m_textSubstitution = value; }

    // ---- Window tabs and favourites ----
    // Window tabs: 0 follow the system's setting, 1 never, 2 always.
    int64_t tabOverride() const { return m_tabOverride; }
    void setTabOverride(int64_t value) { m_tabOverride = value; }
    // One list of link dictionaries per favourite group, kept as stored.
    std::array<QVariantList, kFavoriteLinkGroups> &favoriteLinks() { return m_favoriteLinks; }

    // ---- Numbers ----
    int32_t dropOption() const { return m_dropOption; }
    void setDropOption(int32_t option) { m_dropOption = option; }
    int32_t commandNumFunction() const { return m_commandNumFunction; }
    void setCommandNumFunction(int32_t function) { m_commandNumFunction = function; }
    measure defaultSubscript() const { return m_defaultSubscript; }
    void setDefaultSubscript(measure shift) { m_defaultSubscript = shift; }
    uint64_t pictureScale() const { return m_pictureScale; }
    void setPictureScale(uint64_t scale) { m_pictureScale = scale; }
    uint64_t fileIconSize() const { return m_fileIconSize; }
    void setFileIconSize(uint64_t size) { m_fileIconSize = size; }
    uint64_t defaultLinkSize() const { return m_defaultLinkSize; }
    void setDefaultLinkSize(uint64_t size) { m_defaultLinkSize = size; }
    uint64_t floatingNoteNumber() const { return m_floatingNoteNumber; }
    void setFloatingNoteNumber(uint64_t number) { m_floatingNoteNumber = number; }
    measure defaultTabWidth() const { return m_defaultTabWidth; }
    void setDefaultTabWidth(measure width) { m_defaultTabWidth = width; }
    uint64_t significantDigits() const { return m_significantDigits; }
    void setSignificantDigits(uint64_t digits) { m_significantDigits = digits; }
    int32_t defaultUnits() const { return m_defaultUnits; }
    void setDefaultUnits(int32_t unit) { m_defaultUnits = unit; }
    uint64_t favoriteLinkOpenMask() const { return m_favoriteLinkOpenMask; }
    void setFavoriteLinkOpenMask(uint64_t mask) { m_favoriteLinkOpenMask = mask; }

    // ---- Workbench and inspector ----
    bool workbenchOpen() const { return m_workbenchOpen; }
    void setWorkbenchOpen(bool value) { m_workbenchOpen = value; }
    int32_t workbenchFunction() const { return m_workbenchFunction; }
    void setWorkbenchFunction(int32_t function) { m_workbenchFunction = function; }
    QVariantMap &formatOpenStatus() { return m_formatOpenStatus; }

    // ---- PDF and import ----
    int32_t pdfImportOption() const { return m_pdfImportOption; }
    void setPdfImportOption(int32_t option) { m_pdfImportOption = option; }
    int64_t pdfScale() const { return m_pdfScale; }
    void setPdfScale(int64_t scale) { m_pdfScale = scale; }
    bool singlePagePDFAsImage() const { return m_singlePagePDFAsImage; }
    void setSinglePagePDFAsImage(bool value) { m_singlePagePDFAsImage = value; }
    bool preferPDFImages() const { return m_preferPDFImages; }
    void setPreferPDFImages(bool value) { m_preferPDFImages = value; }
    bool preferBuiltinImporter() const { return m_preferBuiltinImporter; }
    void setPreferBuiltinImporter(bool value) { m_preferBuiltinImporter = value; }
    measure pdfInterval() const { return m_pdfInterval; }
    void setPdfInterval(measure interval) { m_pdfInterval = interval; }
    bool preferWebPages() const { return m_preferWebPages; }
    void setPreferWebPages(bool value) { m_preferWebPages = value; }

    // ---- Texts, templates, sizes, borders ----
    // The text typed by function key F1 + index; none past the twelfth.
    std::optional<QString> shortcutForFkey(uint32_t index) const;
    void setShortcut(uint32_t index, const QString &text);
    char16_t bookmarkCharacter() const { return m_bookmarkCharacter; }
    // Where the preferences window's top-left corner was; (-1, -1) none yet.
    QPointF prefPanelPosition() const { return m_prefPanelPosition; }
    void setPrefPanelPosition(QPointF position) { m_prefPanelPosition = position; }
    const std::optional<NBTemplate> &defaultTemplate() const { return m_defaultTemplate; }
    void setDefaultTemplate(const std::optional<NBTemplate> &pageTemplate) { m_defaultTemplate = pageTemplate; }
    // Group name to whether the group is expanded.
    QVariantMap &templateOpenFlags() { return m_templateOpenFlags; }
    void setExpand(bool expanded, const QString &templateGroup);
    // The default size of new notes of a type code (an empty size: none).
    QSizeF defaultSizeForNoteType(int32_t noteType) const;
    void setDefaultSize(const QSizeF &size, int32_t noteType);
    const std::vector<NBNoteBorderStyle> &noteBorderStyles() const { return m_noteBorderStyles; }
    // The named styles stay in ascending order of names, case ignored. A
    // style goes in only when its stored record reads back under its name;
    // a refused change leaves the list as it was.
    // Adds the style at its place: its index, or none when refused.
    std::optional<size_t> addNoteBorderStyle(const QString &name, const BorderSpec &border);
    // Moves the style to the place of its new name: its index, or none.
    std::optional<size_t> renameNoteBorderStyle(size_t index, const QString &name);
    // Gives the style the border; its name stays.
    void replaceNoteBorderStyle(size_t index, const BorderSpec &border);
    void removeNoteBorderStyle(size_t index) { m_noteBorderStyles.erase(m_noteBorderStyles.begin() + ptrdiff_t(index)); }

    // ---- Derived at creation ----
    bool mayScalePDF() const { return m_mayScalePDF; }
    bool mayScalePicture() const { return m_mayScalePicture; }
    bool textHasDefaultWidth() const { return m_textHasDefaultWidth; }
    // The version that ran last, as found at this start (4 is written).
    int64_t lastRunVersion() const { return m_lastRunVersion; }
    bool forceScratchpadOpen() const { return m_forceScratchpadOpen; }
    void setForceScratchpadOpen(bool value) { m_forceScratchpadOpen = value; }

    // The highlighter colour chosen in the preferences window; -1 none.
    int32_t activeHighlightIndex() const { return m_activeHighlightIndex; }
    void setActiveHighlightIndex(int32_t index) { m_activeHighlightIndex = index; }

    // Handlers of "hfquilo.clearHistory" and "hfquilo.deactColor".
    void clearPrefHistory();
    void clearColor() { m_activeHighlightIndex = -1; }

    // Copies the preferences that the text engine reads into its settings.
    void updateLumaret();
    // Gives the first style of the styles document the default font, size and
    // colour, and tells the documents ("lmb.stylePropChange"). Nothing before
    // the styles document is loaded.
    void updateLumaretTextDefaults();

    bool isPreferences() const { return true; }

    // ---- The preferences window ----
    // Shows the window on a pane (0 to 11); -1 keeps the pane last shown, or
    // the first pane the first time.
    void showPreferences(int32_t pane);
    // The window, made by the first showPreferences; null before.
    NBPrefWindow *prefWindow() const { return m_prefWindow.get(); }
    int32_t currentPane() const { return m_currentPane; }
    void changePrefPaneCore(int32_t pane);
    QWidget *viewForPane(int32_t pane) const;
    // Handlers of "lmb.unitChange", "hfquilo.updateTemplates" and of the
    // recording devices coming and going.
    void unitsChanged();
    void updateTemplates();
    void setRecordingInputs();
    // Remembers the window's place for the next start; the window calls it
    // when it moves or closes.
    void rememberPanelPosition();

    // Actions of the window's controls that need more than storing the value.
    void changeAppearance(bool fromControl);
    void changeAudioInput();
    void changeVideoInput();
    void changeBackupSetting();
    void changeBottomOption(int32_t column);
    void changeCasingColor(bool fromControl);
    void changeDefaultSectionColor(bool fromControl);
    void changeDrawingReset();
    void changeFloaterColor();
    void changeDefaultFont(const QFont &font);
    void changeGutterColor();
    void changeHighlightColor(int32_t index);
    void changeHighlightName(int32_t index, const QString &name);
    void changeNavHighlightColor();
    void changePageBackColor();
    void changePdfColor();
    void changeSectionScheme(bool fromControl);
    void changeTabSize();
    void changeTabOverride(int32_t row);
    void changeTitleRowColor(bool fromControl);
    void changeZoom(int32_t tag);
    void checkBackupUsage();
    void clearDefaultWidth(int32_t noteType);
    void colorSchemeChanged(Kolor kolor);
    void defaultColorChanged();
    void redrawNavigators();
    void redrawRulers();
    void resetCasingColor();
    void resetGutterColor();
    void resetHighlights();
    void resetSolidTitleColor();
    void resetWarnings();
    void toggleDarkMode();
    void toggleFloaterNumbering();
    void toggleGlobalNav();
    void toggleGlobalZoom(bool on);
    void togglePageInWindow();
    void toggleSystemHighlightColor(bool useSystem);
    void updateNumFunction(int32_t function);
    // The bookmark field's edit ended with the text: false when it was refused.
    bool changeBookmark(const QString &text);
    bool invalidBookmark() const { return m_invalidBookmark; }
    void changeSubscript(measure shift);
    // The function key's text, from the shortcut editor.
    void changeShortcutText(int32_t row, const QString &text);
    void setShortcutText();
    void showFonts();
    void changeDefaultPath();
    void changeOpenNotePath();
    void changeRecordingLocation();
    // Shows a folder: 2 the recordings', 1 the open notes' when set, else the notebooks'.
    void jumpToFolder(int32_t which);
    void openBackup();
    // An item of the section-colour menu was chosen.
    void chooseSectionColor(int32_t item);
    void templateSelectionChanged();

    // The page template groups the template outline offers; set by the
    // application's template lists: without a source the outline is empty.
    using TemplateGroupsSource = std::function<std::vector<NBTemplateGroup>()>;
    static void setTemplateGroupsSource(TemplateGroupsSource source);
    static std::vector<NBTemplateGroup> templateGroups();

    // The eight highlights of a first run.
    static const std::array<NBHighlight, kHighlightCount> &defaultHighlights();

private:
    // A flag kept under its key with no rule but its default.
    struct FlagRow
    {
        const char *key;
        bool NBPrefController::*member;
        bool defaultValue;
        bool storedAsInteger;  // written as the number 0 or 1
    };
    static std::span<const FlagRow> flagRows();

    void loadPreferences(bool safeStart);
    void loadColors();
    void loadNumbers(bool safeStart);
    void loadTexts();
    void saveColors(BWPreferences &store) const;
    void saveNumbers(BWPreferences &store) const;
    void saveTexts(BWPreferences &store) const;
    void deriveFromNoteSizes();
    int64_t readLastRunVersion() const;

    BWPreferences &m_store;
    bool m_safeStart;  // the folders were not read: they are not written either
    QVariantMap m_lastWritten;

    QFont m_defaultFont;
    Kolor m_backgroundKolor{};
    BWColor m_backgroundColor;
    Kolor m_defaultKolor{};
    BWColor m_defaultColor;
    Kolor m_defaultSectionKolor = kNoKolor;
    int64_t m_defaultSectionColorIndex = 10;
    bool m_overrideColor = false;
    int32_t m_sectionColorScheme = 0;
    Kolor m_casingKolor{};
    BWColor m_casingColor;
    Kolor m_floaterBackgroundKolor{};
    BWColor m_floaterBackgroundColor;
    Kolor m_pdfBackgroundKolor{};
    BWColor m_pdfBackgroundColor;
    bool m_solidTitleRow = false;
    Kolor m_titleRowKolor{};
    BWColor m_titleRowColor;
    Kolor m_navHighlightKolor = kNoKolor;
    std::optional<BWColor> m_navHighlightColor;
    Kolor m_gutterKolor{};
    BWColor m_gutterColor;
    std::array<NBHighlight, kHighlightCount> m_highlights;
    Kolor m_mostRecentHighlight = kNoKolor;

    Kolor m_fillKolor = kNoKolor;
    Kolor m_lineKolor{};
    double m_lineWidth = 1.0;
    bool m_arrowOnEnd = false;
    bool m_arrowOnStart = false;

    uint64_t m_countOfRecentPages = 10;
    double m_zoomValue = 1.0;
    double m_globalZoom = 0.0;
    double m_helpZoom = 0.0;
    int32_t m_ruleLine = 0;

    uint64_t m_videoSizeIndex = 0;
    QString m_preferredAudioGuid;
    QString m_preferredVideoGuid;
    QString m_recordingPath;
    QString m_openNoteFilePath;

    QString m_searchString;
    QString m_replaceString;
    QString m_searchTagGuid;
    DayIndex m_searchStartDate = 0;
    DayIndex m_searchEndDate = 0;
    bool m_searchUseModDate = false;
    bool m_searchTags = false;
    int32_t m_searchScope = 0;
    bool m_wholeWords = false;
    bool m_ignoreCase = true;
    int32_t m_searchSort = 3;

    QPageLayout m_printInfo;
    bool m_scaleToFit = false;
    int32_t m_printScope = 0;
    bool m_pageFooter = false;
    bool m_suppressPrintBackground = false;
    measure m_marginLeft = 0;
    measure m_marginTop = 0;
    measure m_marginRight = 0;
    measure m_marginBottom = 0;

    uint64_t m_backupCount = 5;
    int32_t m_backupFrequency = 3;

    bool m_sortWholeDoc = true;
    bool m_useStopList = true;
    bool m_sortReverse = false;
    bool m_emptyCellsSink = false;
    bool m_sortNumerically = false;

    bool m_alignTextToGrid = false;
    bool m_allowDarkMode = false;
    bool m_click3SelectLine = false;
    bool m_correctSpelling = false;
    bool m_drawingIgnoreSnap = false;
    bool m_dropAsIcon = false;
    bool m_explicitCloudUpdate = false;
    bool m_importFileIcons = false;
    bool m_lockOnDeparture = false;
    bool m_makeAVCheckpoints = false;
    bool m_newTextBorder = false;
    bool m_newTextDate = false;
    DateTextOptions m_dateTextOptions;
    bool m_openFileLinks = false;
    bool m_plainEmail = false;
    bool m_plainPaste = false;
    bool m_RPNCalculator = false;
    bool m_sequenceExportFiles = false;
    bool m_seriousLook = false;
    bool m_showDrawingTools = false;
    bool m_showInvisibles = false;
    bool m_showMenuWidget = false;
    bool m_showPageBreaks = false;
    bool m_showWordCount = false;
    bool m_smallNavigator = false;
    bool m_snapToGrid = false;
    bool m_startRuler = false;
    bool m_suppressBackupWarning = false;
    bool m_suppressDropboxWarning = false;
    bool m_suppressPDFDWarning = false;
    bool m_suppressSimpleSyncWarning = false;
    bool m_simpleSync = false;
    bool m_thickInsertionPoint = false;
    bool m_useDegrees = false;
    bool m_useFilePreview = false;
    bool m_useOnlyPrimaryLanguage = false;
    bool m_suppressContextKey = false;

    bool m_autoCalculate = true;
    bool m_allowScientific = true;
    bool m_autoLists = true;
    bool m_blueRuler = true;
    bool m_checkSpelling = true;
    bool m_clickToSelect = true;
    bool m_copyHtml = true;
    bool m_enterKeyJumps = true;
    bool m_expandNewText = true;
    bool m_globalNav = true;
    bool m_honorLastPage = true;
    bool m_numberFloaters = true;
    bool m_resetDrawing = true;
    bool m_scrollOnReturn = true;
    bool m_showDefaultTags = true;
    bool m_showImageSize = true;
    bool m_showPageInWindowTitle = true;
    bool m_showTitle = true;
    bool m_showTitleDate = true;
    bool m_shrinkWithArrows = true;
    bool m_smartCopyPaste = true;
    bool m_smartLinks = true;
    bool m_smartQuotes = true;
    bool m_textSubstitution = true;

    int64_t m_tabOverride = 2;
    std::array<QVariantList, kFavoriteLinkGroups> m_favoriteLinks;

    int32_t m_dropOption = 0;
    int32_t m_commandNumFunction = 0;
    measure m_defaultSubscript = 0;
    uint64_t m_pictureScale = 0;
    uint64_t m_fileIconSize = 128;
    uint64_t m_defaultLinkSize = 12;
    uint64_t m_floatingNoteNumber = 0;
    measure m_defaultTabWidth = 457200;
    uint64_t m_significantDigits = 6;
    int32_t m_defaultUnits = kUnitInches;
    uint64_t m_favoriteLinkOpenMask = 0xFF;

    bool m_workbenchOpen = false;
    int32_t m_workbenchFunction = 0;
    QVariantMap m_formatOpenStatus;

    int32_t m_pdfImportOption = 0;
    int64_t m_pdfScale = 100;
    bool m_singlePagePDFAsImage = false;
    bool m_preferPDFImages = false;
    bool m_preferBuiltinImporter = false;
    measure m_pdfInterval = 0;
    bool m_preferWebPages = false;

    std::array<QString, kShortcutCount> m_shortcuts;
    std::optional<NBTemplate> m_defaultTemplate;
    QVariantMap m_templateOpenFlags;
    std::array<QSizeF, kNoteTypeSlots> m_defaultNoteSizes;
    char16_t m_bookmarkCharacter = u'\u2691';
    std::vector<NBNoteBorderStyle> m_noteBorderStyles;
    QPointF m_prefPanelPosition{-1, -1};

    bool m_mayScalePDF = true;
    bool m_mayScalePicture = true;
    bool m_textHasDefaultWidth = false;
    int64_t m_lastRunVersion = 0;
    bool m_forceScratchpadOpen = false;
    int32_t m_activeHighlightIndex = -1;

    bool firstTimeSetup();
    void setFontDescription();
    void setHighlights();
    void setStatusBarChoice();
    void setSectionColorDisplay();
    void setTemplateOutlineState();
    void redrawFloaters();

    std::unique_ptr<NBPrefWindow> m_prefWindow;
    int32_t m_currentPane = -1;
    bool m_invalidBookmark = false;
    int32_t m_colorIndex = 11;
    QVariantList m_audioInputs;
    QVariantList m_videoInputs;
    bool m_haveRecordingList = false;
};
