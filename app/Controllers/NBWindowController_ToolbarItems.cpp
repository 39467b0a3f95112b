/*
 * Builds the fixed tables from which the notebook window's and the floating text window's toolbars
 * are made, along with the tab contents of segment bars and the option menu entries for each note
 * type. Small builders turn literals into item specs, which function-local static arrays keep for
 * the life of the process, so the returned spans stay valid. Items are tied to the default layouts
 * only by their guid strings, and segment bars to their tabs by the bar value stored in the item's
 * tag. The tables are read-only after the first call, and a bar or note type with no entry gives
 * an empty result.
 */
#include "Controllers/NBWindowToolbarItems.h"

#include "BWImage.h"
#include "Model/NBNote.h"
#include "bwLog.h"
#include "bwNamedImages.h"

#include <QHash>

#include <array>

namespace {

ToolbarItemSpec Icon(const char *guid, const char *image, const char *label, const char *palette, const char *action,
                     const char *toolTip, int64_t tag = 0)
{
    ToolbarItemSpec item;
    item.guid = QString::fromLatin1(guid);
    item.imageOrClassName = QString::fromUtf8(image);
    item.label = QString::fromUtf8(label);
    item.paletteLabel = QString::fromUtf8(palette);
    item.actionName = QString::fromLatin1(action);
    item.toolTip = QString::fromUtf8(toolTip);
    item.tag = tag;
    return item;
}

// A segment bar: its bar tag, size and how its tabs stay selected.
ToolbarItemSpec Segments(const char *guid, const char *label, const char *palette, const char *toolTip,
                         WindowSegmentBar bar, QSizeF size, BWSegmentStyle style = BWSegmentStyle::Momentary)
{
    // The image field carries a class name here, and the tag carries the bar's enum value.
    // WindowSegmentTabs is keyed by that same value, so the item's tag is enough to find its tabs.
    // The action name is left empty.
    ToolbarItemSpec item = Icon(guid, "BWToolbarSegments", label, palette, "", toolTip, int64_t(bar));
    item.viewSize = size;
    // The style is stored as a plain integer, so whoever reads the spec has to cast it back to
    // BWSegmentStyle. Bars that pass no style get Momentary, as Undo and Navigate do; Align passes
    // One and Text Format passes Any.
    item.style = int64_t(style);
    return item;
}

// Like a segment bar, a popup puts a class name where an icon has its image, but it also keeps an
// action and a tag of its own. The control flag separates the two kinds: Note Options is built
// with 1 as a pull-down, Zoom with 0.
ToolbarItemSpec Popup(const char *guid, const char *label, const char *palette, const char *action,
                      const char *toolTip, int64_t tag, QSizeF size, bool pullDown)
{
    ToolbarItemSpec item = Icon(guid, "NSPopUpButton", label, palette, action, toolTip, tag);
    item.viewSize = size;
    item.controlFlag = pullDown ? 1 : 0;
    return item;
}

// The label is empty and only the palette name is set, so the field has a name in the palette but
// no caption from this spec. The action is showFindPanel, sent under the whole-string rule set
// below.
ToolbarItemSpec SearchField()
{
    ToolbarItemSpec item = Icon(kSearchToolGuid, "NSSearchField", "", "Search", "showFindPanel", "");
    item.viewSize = QSizeF(1, 1);
    // Searches when the whole string is entered, not at each key.
    item.wholeStringFlag = 1;
    return item;
}

// Spacers have neither image, label, action nor tool tip; the guid alone tells the fixed space
// from the flexible one, and the palette text names them.
ToolbarItemSpec Space(const char *guid, const char *palette)
{
    return Icon(guid, "", "", palette, "", "");
}

} // namespace

// The span points into a static array, so callers may keep it but must not expect a fresh copy per
// call. The order here is that of the table, not of a toolbar; WindowDefaultToolbarItems sets the
// default arrangement.
std::span<const ToolbarItemSpec> WindowToolbarItems()
{
    using B = WindowSegmentBar;
    using S = BWSegmentStyle;
    // The array size must follow the number of rows. One row too many does not compile, but one
    // too few compiles and leaves a default-built spec with an empty guid at the end. Some rows
    // share an action and differ only by tag: insertInstantSpace has 1 for right and 0 for down,
    // recordAudioVideo has 0 for audio and 1 for video.
    static const std::array<ToolbarItemSpec, 36> items = {
        Space(kToolbarSpaceItem, "Space"),
        Space(kToolbarFlexibleSpaceItem, "Flexible Space"),
        Segments(kAlignToolGuid, "Align", "", "Alignment of text within the paragraph", B::Align, {122, 21}, S::One),
        Icon("8D66AFFD-C6B2-4E30-8B8C-23E752AEA072", "BrushTool", "Brush", "", "activateBrush",
             "Activate the format brush; disabled until you copy formatting"),
        Icon("3DA142C7-4881-4A41-8256-3552CA653B35", "ColorTool", "Colors", "", "showColors",
             "Show or hide the color panel"),
        Segments(kDrawingToolGuid, "Drawing", "", "Drawing tools", B::Drawing, {305, 21}, S::One),
        Icon("DFC37C3D-9917-45DF-A665-B6F29D093359", "FontTool", "Fonts", "", "showFonts", "Show or hide the font panel"),
        Icon("8CB08B32-969A-4CF7-9EED-7020002D3527", "HighlightTool", "Highlight", "", "changeHighlight",
             "Apply the most recent highlight color"),
        Icon("740AF30D-A9B2-47FB-B025-74517AA54725", "Audio", "Audio", "Insert Audio", "insertAudio",
             "Insert an audio file"),
        Icon("7FDB6221-33D1-4D20-A817-CD7900FE6DA6", "DateTool", "Insert Date", "", "insertDate",
             "Insert date and time using previous format"),
        Icon("035963C9-A2B2-4AC9-9673-00073484F55E", "PrefImport", "File", "Insert File Icon", "insertFileIcon",
             "Insert an icon for a file"),
        Icon("DC77AE04-74C1-4FFF-8076-71430E6DF0BE", "InsertLink", "Link", "Insert Link", "insertLink", "Insert a link"),
        Segments(kListToolGuid, "List", "Insert List", "Insert a new list, creating a text note if necessary", B::List,
                 {114, 21}),
        Icon("B60E881E-034C-4241-A04B-6E23A8F3DB1A", "PrefPdf", "PDF", "Insert PDF", "insertPDF", "Insert a PDF file"),
        Icon("55C29154-576C-4E85-900F-838CF8487BE8", "InsertPicture", "Picture", "Insert Picture", "insertPictureFile",
             "Insert a picture from a file"),
        Icon("03150CB4-65CC-4A08-9E2F-6D2B902460DB", "InsertText", "Text", "Insert Text", "insertTextFile",
             "Insert a text file"),
        Segments(kListIndentToolGuid, "List Indent", "",
                 "Change the indentation of a list; can convert normal text to and from lists", B::ListIndent,
                 {88, 21}),
        Icon(kMoreSpaceRightGuid, "MoreSpaceH", "Space \u2192", "More Space \u2192", "insertInstantSpace",
             "Add empty space to the right of the page", 1),
        Icon(kMoreSpaceDownGuid, "MoreSpaceV", "Space \u2193", "More Space \u2193", "insertInstantSpace",
             "Add empty space on the bottom of the page"),
        Segments(kMoveInListToolGuid, "Move in List", "", "Shift an entry up or down in the list", B::MoveInList,
                 {138, 21}),
        Segments(kNavigateToolGuid, "", "Navigate", "Back to previous pages", B::Navigate, {61, 21}),
        Popup(kNoteOptionsToolGuid, "Note", "Note Options", "", "Note options", 0, {60, 25}, true),
        Segments(kNoteOrderToolGuid, "Note Order", "", "Change the vertical order of selected zidir", B::NoteOrder,
                 {138, 21}),
        Icon("16FF853B-D74A-45D5-9C4A-28BD2E753765", "PrefNavigate", "Page Picker", "", "pagePicker",
             "Select pages by their image"),
        Icon(kToolbarPrintItem, "PrintTool", "Print", "", "printNotebook", ""),
        Icon(kRecordAudioGuid, "Microphone", "Record", "Record Audio", "recordAudioVideo", "Record a new audio note"),
        Icon(kRecordVideoGuid, "Film Strip", "Record", "Record Video", "recordAudioVideo", "Record a new video note", 1),
        Icon("8623FB72-4FFB-499E-9687-C37006E20C47", "RulerTool", "Ruler", "", "toggleRuler", "Show or hide the ruler"),
        SearchField(),
        Icon("E4515E50-DED4-45D8-A213-4EFB42F962CE", "ShowAllTool", "Invisibles", "Show Invisibles", "toggleInvisibles",
             "Show or hide invisible characters"),
        Icon("A2B3C32B-7734-4C06-88B1-469AA83BE74A", "ShrinkPageTool", "Shrink", "Shrink Page", "shrinkToFit",
             "Shrink page to fit its zidir"),
        Icon("F0AF99D5-D8EF-4314-9EFB-5F8A24118574", "SnapToGrid", "Snap to Grid", "", "snapToGrid",
             "Toggle snap to grid"),
        Icon("45880831-B271-48CB-85A8-555DE7C3736D", "TagTool", "Tag", "", "applyLastTag",
             "Apply the most recent tag to selected zidir"),
        Segments(kTextFormatToolGuid, "Text Format", "", "Common text format toggles", B::TextFormat, {210, 21}, S::Any),
        Segments(kUndoToolGuid, "Undo", "", "Undo or redo", B::Undo, {88, 21}),
        Popup(kZoomToolGuid, "Zoom", "", "zoomChanged", "Change page magnification", 1, {90, 25}, false),
    };
    return items;
}

namespace {

// These guids are named because each is used twice, in the floater's item table and in its default
// list, and the two must agree. They differ from the guids of the window's items even where image
// and action are the same, as with Colors and Ruler.
constexpr char kFloaterColorsGuid[] = "6B3C194E-2A27-4E74-B866-92B54CDC2DB3";
constexpr char kFloaterFontsGuid[] = "B6875A98-D139-4CA9-B598-5209615301EE";
constexpr char kFloaterRevealGuid[] = "AC363181-C870-43BE-A6A0-2D2117B82CE4";
constexpr char kFloaterRulerGuid[] = "056EC3B8-3113-443E-ACBC-A6E5A1901014";
constexpr char kFloaterInvisiblesGuid[] = "B61F02C6-9BF5-4DB4-B5AA-F532FA78AC9F";

} // namespace

// Most rows repeat a window item's image, label and action under a guid of the floater's own. The
// Text Format and Undo bars reuse the window's bar values, so WindowSegmentTabs gives them the
// same tabs.
std::span<const ToolbarItemSpec> FloaterToolbarItems()
{
    using B = WindowSegmentBar;
    using S = BWSegmentStyle;
    // As in the window's table, the size has to be changed together with the rows, since a missing
    // row would go unnoticed by the compiler.
    static const std::array<ToolbarItemSpec, 7> items = {
        Icon(kFloaterColorsGuid, "ColorTool", "Colors", "", "showColors", "Show or hide the color panel"),
        Icon(kFloaterFontsGuid, "FontTool", "Fonts", "", "showFonts", "Show or hide the font panel"),
        Icon(kFloaterRevealGuid, "PrefNavigate", "Reveal", "", "showNote", "Reveal the note containing this text"),
        Icon(kFloaterRulerGuid, "RulerTool", "Ruler", "", "toggleRuler", "Show or hide the ruler"),
        Icon(kFloaterInvisiblesGuid, "ShowAllTool", "Invisibles", "Show Invisibles", "toggleInvisibles",
             "Show or hide invisible characters"),
        Segments(kFloaterTextFormatGuid, "Text Format", "", "Common text format toggles", B::TextFormat, {210, 21},
                 S::Any),
        Segments(kFloaterUndoGuid, "Undo", "", "Undo or redo", B::Undo, {88, 21}),
    };
    return items;
}

// Names five of the seven floater items, in display order. The Text Format and Undo bars are left
// out, so they are available in the table without being part of the default.
QStringList FloaterDefaultToolbarItems()
{
    return {QLatin1String(kFloaterFontsGuid), QLatin1String(kFloaterColorsGuid), QLatin1String(kFloaterRulerGuid),
            QLatin1String(kFloaterInvisiblesGuid), QLatin1String(kFloaterRevealGuid)};
}

// Gives the guids of the default layout from left to right. The literal guids repeat those in
// WindowToolbarItems, so changing one there without changing it here would leave this list naming
// an item that the table does not hold.
QStringList WindowDefaultToolbarItems(bool helpNotebook)
{
    const QString flexible = QString::fromLatin1(kToolbarFlexibleSpaceItem);
    // The help notebook gets a short list without editing items: navigation, zoom, page picker and
    // search, with a flexible space before the search field.
    if (helpNotebook)
        return {kNavigateToolGuid, kZoomToolGuid, QStringLiteral("16FF853B-D74A-45D5-9C4A-28BD2E753765"), flexible,
                kSearchToolGuid};
    // The same space guid appears twice in the list below, so code that reads the list must accept
    // repeated entries.
    const QString space = QString::fromLatin1(kToolbarSpaceItem);
    return {kNavigateToolGuid,
            kZoomToolGuid,
            kNoteOptionsToolGuid,
            QStringLiteral("16FF853B-D74A-45D5-9C4A-28BD2E753765"),
            QStringLiteral("F0AF99D5-D8EF-4314-9EFB-5F8A24118574"),
            space,
            QStringLiteral("DFC37C3D-9917-45DF-A665-B6F29D093359"),
            QStringLiteral("3DA142C7-4881-4A41-8256-3552CA653B35"),
            QStringLiteral("8CB08B32-969A-4CF7-9EED-7020002D3527"),
            QStringLiteral("8D66AFFD-C6B2-4E30-8B8C-23E752AEA072"),
            QStringLiteral("8623FB72-4FFB-499E-9687-C37006E20C47"),
            QStringLiteral("45880831-B271-48CB-85A8-555DE7C3736D"),
            space,
            QString::fromLatin1(kToolbarPrintItem),
            flexible,
            kSearchToolGuid};
}

// Gives the contents of a bar's tabs in order, each either an image or a text. Bars made only of
// images come from the table; List and Recorder contain texts and are answered separately. The
// position in the result is the tab's index, so reordering names changes what a tab index shows.
QList<BWSegmentContent> WindowSegmentTabs(uint64_t barTag)
{
    // Image names, or texts where the tab shows a text.
    static const QHash<uint64_t, QStringList> images = {
        {uint64_t(WindowSegmentBar::Align), {"TextAlignLeft", "TextAlignCenter", "TextAlignJustify", "TextAlignRight"}},
        {uint64_t(WindowSegmentBar::TextFormat),
         {"CharFormatPlain", "CharFormatBold", "CharFormatItalic", "CharFormatUnderline", "CharFormatStrike",
          "CharFormatOutline", "CharFormatShadow"}},
        // By drawing tool code, 0 to 11.
        {uint64_t(WindowSegmentBar::Drawing),
         {"DTSelect", "DTEraser", "DTRotate", "DTPencil", "DTStraightLine", "DTAngleLine", "DTRectangle",
          "DTRoundRectangle", "DTEllipse", "DTRhomboid", "DTTriangle", "DTDiamond"}},
        {uint64_t(WindowSegmentBar::ListIndent), {"IndentLeftTool", "IndentRightTool"}},
        {uint64_t(WindowSegmentBar::MoveInList), {"MoveBottom", "MoveDown", "MoveUp", "MoveTop"}},
        {uint64_t(WindowSegmentBar::Navigate), {"GoLeft", "GoRight"}},
        {uint64_t(WindowSegmentBar::NoteOrder), {"OrderBack", "OrderBackward", "OrderForward", "OrderFront"}},
        {uint64_t(WindowSegmentBar::Undo), {"UndoTool", "RedoTool"}},
        {uint64_t(WindowSegmentBar::PageSteps), {"NavSect-", "NavPage-", "NavPage+", "NavSect+"}},
        // By workbench function, 0 to 6.
        {uint64_t(WindowSegmentBar::Workbench),
         {"WorkbenchDrawing", "WorkbenchFavorites", "WorkbenchFormat", "WorkbenchSearch", "WorkbenchTags",
          "WorkbenchTemplates", "WorkbenchMessageOff"}},
    };
    // Turns an image name into tab content. It reads the table without capturing it, which works
    // because the table is static.
    const auto shared = [](const QString &name) -> BWSegmentContent {
        // Shared by all calls in the process, so the batch load below is done for the first image
        // tab asked for and not again, whichever bar that tab belongs to.
        static bool marked = false;
        if (!marked) {
            marked = true;
            QStringList all;
            for (const QStringList &names : images)
                all += names;
            // The batch covers the names of the whole table, not just those of the bar asked for.
            // Play, Stop and Rewind of the Recorder bar are not in the table and so not in the
            // batch; they are only looked up by name.
            LoadTemplateImages(all);
        }
        // Named images live as long as the process.
        BWImage *image = ImagesFromNames({name}).value(0);
        // The empty deleter makes this a non-owning pointer: when the last tab drops it, the image
        // must not be deleted, because other tabs may refer to the same one. If the lookup
        // returned no image, the pointer is null but the tab is still made, so later tabs keep
        // their index.
        return std::shared_ptr<const BWImage>(image, [](const BWImage *) {});
    };
    QList<BWSegmentContent> tabs;
    // List has no row in the table, so it has to return before the lookup, where it would count as
    // an unknown bar.
    if (barTag == uint64_t(WindowSegmentBar::List))
        return {QStringLiteral("1"), QStringLiteral("\u2022"), QStringLiteral("-"), QStringLiteral("\u2713")};
    // Five tabs of mixed kind: images at 0, 1 and 3, texts at 2 and 4. The table holds image names
    // only and cannot express that.
    if (barTag == uint64_t(WindowSegmentBar::Recorder))
        return {shared(QStringLiteral("Play")), shared(QStringLiteral("Stop")), QString(),
                shared(QStringLiteral("Rewind")), QStringLiteral("\u273d")};
    // A tag in neither the table nor the two cases above ends in the assertion, whose last
    // argument returns the still empty list instead of reading past the end.
    const auto found = images.constFind(barTag);
    BW_ASSERT(found != images.constEnd(), "Unknown control", return tabs);
    // Keeps the order of the names: for Undo, tab 0 shows UndoTool and tab 1 RedoTool.
    for (const QString &name : *found)
        tabs.append(shared(name));
    return tabs;
}

// Gives the menu entries for a note type as a span over static vectors, which callers may keep. An
// entry holds a title, an action name and optionally a tag. A row with a null title has no action
// either, so readers must test the title before using it. A leading "!" or "-" is handed on as
// part of the title; nothing here strips it.
std::span<const NoteOptionItem> NoteOptionItems(int32_t noteType)
{
    static const std::vector<NoteOptionItem> media = {{"Play/Pause", "play", kPlayPauseOptionTag},
                                                      {"Rewind", "rewind"},
                                                      {"!Insert Audio/Video Link", "insertVideoLink"}};
    // Starts with the same three rows as the audio list and adds those for the picture, so a
    // change to the shared rows has to be made in both.
    static const std::vector<NoteOptionItem> video = {{"Play/Pause", "play", kPlayPauseOptionTag},
                                                      {"Rewind", "rewind"},
                                                      {"!Insert Audio/Video Link", "insertVideoLink"},
                                                      {nullptr},
                                                      {"Reset Size", "revert"},
                                                      {"Copy Still Image", "copyStillImage"}};
    static const std::vector<NoteOptionItem> drawing = {{"Reset Size and Rotation", "revert"},
                                                        {"Resume Pencil Drawing", "resumePencil"}};
    static const std::vector<NoteOptionItem> file = {{"Use Preview for Icon", "useFilePreview"}};
    // The action convertImageNote serves both directions: here it is titled as a conversion to
    // PDF, in the PDF list as one to a picture. The handler has to tell them apart by the note, as
    // no tag is given.
    static const std::vector<NoteOptionItem> image = {{"Reset Size and Rotation", "revert"},
                                                      {"Convert to PDF Note", "convertImageNote"}};
    static const std::vector<NoteOptionItem> link = {{"!Convert to Text Note", "convertLinkToText"},
                                                     {"!Convert to Web Page", "convertLinkToWebPage"}};
    static const std::vector<NoteOptionItem> pdf = {{"Size Note to Fit", "sizeToFit"},
                                                    {"Convert to Picture Note", "convertImageNote"},
                                                    {"Convert to Text Note", "convertToTextNote"}};
    // The four case entries share the action setCase and differ only by tag, 0 for lower case up
    // to 3 for "First word". The tags must match what the handler expects, whatever the order of
    // the rows.
    static const std::vector<NoteOptionItem> text = {{"-Look Up in Dictionary", "lookupInDictionary"},
                                                     {"Email Text of Note", "emailText"},
                                                     {"-Copy Link to Bookmark", "copyBookmarkLink", 1001},
                                                     {nullptr},
                                                     {"-lower case", "setCase", 0},
                                                     {"-UPPER CASE", "setCase", 1},
                                                     {"-First Letter", "setCase", 2},
                                                     {"-First word", "setCase", 3}};
    static const std::vector<NoteOptionItem> web = {{"Open in Browser", "openInBrowser"},
                                                    {nullptr},
                                                    {"Go Back", "goBack"},
                                                    {"Go Forward", "goForward"},
                                                    {"Go Home", "goHome"}};
    switch (noteType) {
    case kNoteTypeAudio:
        return media;
    case kNoteTypeVideo:
        return video;
    case kNoteTypeDrawing:
        return drawing;
    case kNoteTypeFile:
        return file;
    case kNoteTypeImage:
        return image;
    case kNoteTypeLink:
        return link;
    case kNoteTypePDF:
        return pdf;
    case kNoteTypeText:
        return text;
    case kNoteTypeWeb:
        return web;
    // Any other type value gets an empty span, so the caller has no entries to add and needs no
    // error path.
    default:
        return {};
    }
}
