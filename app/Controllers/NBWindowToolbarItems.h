#pragma once

#include "BWToolbarSegments.h"
#include "BWToolbarView.h"

#include <QList>
#include <QStringList>

#include <cstdint>
#include <span>
#include <vector>

// The notebook window's toolbar as data (NBWindowController_ToolbarItems.cpp):
// its tools, its default sets, the tabs of its segment bars (and of the
// window's other segment bars) and the note-options items by note type.

// One tool of the window's toolbar.
using ToolbarItemSpec = BWToolbarItem;

// The kinds of notebook window's toolbar, by the GUID its settings are kept under.
inline constexpr char kNotebookToolbarGuid[] = "0D435E64-28DA-48F6-BA61-541B71C3B81E";
inline constexpr char kHelpToolbarGuid[] = "CF78FC39-F3E9-4420-AD9B-AD6F1F178826";

// Tools the controller keeps in step, by GUID.
inline constexpr char kAlignToolGuid[] = "3A1C5C25-76CC-4F1A-8ADE-2CABEF913D91";
inline constexpr char kDrawingToolGuid[] = "EDDC4449-B98E-4CE4-B546-E1A611B66919";
inline constexpr char kListToolGuid[] = "9E909690-31F4-4322-AEFB-552B5DC3EA4E";
inline constexpr char kListIndentToolGuid[] = "5DF7B041-1D7A-491B-A749-D9557CDDECC2";
inline constexpr char kMoreSpaceRightGuid[] = "B9146F3F-378F-4E6C-A91F-2F6B7AA01615";
inline constexpr char kMoreSpaceDownGuid[] = "BDFC98D2-F072-4502-8D50-EA4B70F58E42";
inline constexpr char kMoveInListToolGuid[] = "3DA28035-52CC-4EE6-8A25-F7FF9F5FF80A";
inline constexpr char kNavigateToolGuid[] = "05B7896C-A93A-4281-94C8-29ADB72A4A9F";
inline constexpr char kNoteOptionsToolGuid[] = "FC71862A-3D17-4BEB-B72B-FC701E93D632";
inline constexpr char kNoteOrderToolGuid[] = "CFFE7DE0-3841-439E-ADD9-BAF2E651C333";
inline constexpr char kRecordAudioGuid[] = "0564E1DB-97A8-4A97-96B0-2E11F224CFA6";
inline constexpr char kRecordVideoGuid[] = "B3338DAA-1BF7-4841-BEF0-1ECA7DEA3646";
inline constexpr char kSearchToolGuid[] = "1AF01C86-3FC4-48BE-8B3F-ACCAF981D7E7";
inline constexpr char kTextFormatToolGuid[] = "4FF051CA-634B-466A-885E-7CA84037F022";
inline constexpr char kUndoToolGuid[] = "62D9ECBF-B22C-472F-ACD4-C98416FC54BB";
inline constexpr char kZoomToolGuid[] = "B4B9277F-D8FF-40B6-938E-EBC648B21ABB";

// The segment bars by their bar tags.
enum class WindowSegmentBar : uint64_t {
    Align = 1,
    TextFormat = 2,
    Drawing = 3,
    ListIndent = 4,
    List = 5,
    MoveInList = 6,
    Navigate = 7,
    NoteOrder = 8,
    Undo = 9,
    Recorder = 21,
    PageSteps = 22,
    Workbench = 23,
};

std::span<const ToolbarItemSpec> WindowToolbarItems();
// The default tools of a notebook's window, or of the help notebook's.
QStringList WindowDefaultToolbarItems(bool helpNotebook);
// The tabs of the bar with the tag; none (after the assertion "Unknown
// control") for another tag. Images are template images, tinted on dark bars.
QList<BWSegmentContent> WindowSegmentTabs(uint64_t barTag);

// The floating note window's toolbar: its kind, its two segment bars (tags
// as the window's Text Format and Undo bars), its tools and default set.
inline constexpr char kFloaterToolbarGuid[] = "61ED378C-9CC1-45F8-AE8B-23E9E222092F";
inline constexpr char kFloaterTextFormatGuid[] = "3D93E55B-A341-4051-BD77-79DF76C6E013";
inline constexpr char kFloaterUndoGuid[] = "974D60FF-FA1B-42B8-8D8D-8B9E47F09A0E";
std::span<const ToolbarItemSpec> FloaterToolbarItems();
QStringList FloaterDefaultToolbarItems();

// One item of the note-options pop-up. A title beginning with "!" aims the
// item at the window's controller, one beginning with "-" at the note's text
// view; any other at the note's view. Tag 10101 asks the recording
// coordinator for the title. A null title is a separator.
struct NoteOptionItem {
    const char *title;
    const char *action = "";
    int64_t tag = 0;
};
inline constexpr int64_t kPlayPauseOptionTag = 10101;
// The items of the note type; none for a type without options.
std::span<const NoteOptionItem> NoteOptionItems(int32_t noteType);
