/*
 * Maps a view number to a format panel and creates that panel. A constant table holds one row per
 * view, with descriptive fields and a pointer to a creating function, so callers need neither the
 * panel classes nor their headers. FormatViewDescriptor looks up a row with a range check, and
 * MakeFormatPanel uses that lookup to create the panel. The table is read-only and is the only
 * data the two functions share; each creation gives a new panel.
 */
#include "FormatPanelControllers/NBFormatPanelTable.h"

#include "FormatPanelControllers/NBFormatBaseVC.h"
#include "FormatPanelControllers/NBFormatListLayoutVC.h"
#include "FormatPanelControllers/NBFormatListMarkersVC.h"
#include "FormatPanelControllers/NBFormatNoteAudioVC.h"
#include "FormatPanelControllers/NBFormatNoteBorderVC.h"
#include "FormatPanelControllers/NBFormatNoteDrawFillVC.h"
#include "FormatPanelControllers/NBFormatNoteDrawLineVC.h"
#include "FormatPanelControllers/NBFormatNoteDrawShadowVC.h"
#include "FormatPanelControllers/NBFormatNoteFileVC.h"
#include "FormatPanelControllers/NBFormatNoteIconVC.h"
#include "FormatPanelControllers/NBFormatNoteLinkVC.h"
#include "FormatPanelControllers/NBFormatNoteLockVC.h"
#include "FormatPanelControllers/NBFormatNotePdfVC.h"
#include "FormatPanelControllers/NBFormatNotePictureVC.h"
#include "FormatPanelControllers/NBFormatNoteSizeVC.h"
#include "FormatPanelControllers/NBFormatNoteTagVC.h"
#include "FormatPanelControllers/NBFormatNoteTextVC.h"
#include "FormatPanelControllers/NBFormatNoteVideoVC.h"
#include "FormatPanelControllers/NBFormatNoteWebVC.h"
#include "FormatPanelControllers/NBFormatNotebookAdvancedVC.h"
#include "FormatPanelControllers/NBFormatNotebookSpellingVC.h"
#include "FormatPanelControllers/NBFormatNotebookSyncVC.h"
#include "FormatPanelControllers/NBFormatNotebookVC.h"
#include "FormatPanelControllers/NBFormatPageBackgroundVC.h"
#include "FormatPanelControllers/NBFormatPageBasicsVC.h"
#include "FormatPanelControllers/NBFormatPageRulesVC.h"
#include "FormatPanelControllers/NBFormatParaColorVC.h"
#include "FormatPanelControllers/NBFormatParaSpacingVC.h"
#include "FormatPanelControllers/NBFormatParaTabsVC.h"
#include "FormatPanelControllers/NBFormatPictureAlignVC.h"
#include "FormatPanelControllers/NBFormatPictureFileVC.h"
#include "FormatPanelControllers/NBFormatPictureScalingVC.h"
#include "FormatPanelControllers/NBFormatRemarksVC.h"
#include "FormatPanelControllers/NBFormatSectionBasicsVC.h"
#include "FormatPanelControllers/NBFormatSectionColorVC.h"
#include "FormatPanelControllers/NBFormatSectionTemplateVC.h"
#include "FormatPanelControllers/NBFormatStyleVC.h"
#include "FormatPanelControllers/NBFormatTableCellVC.h"
#include "FormatPanelControllers/NBFormatTableColumnVC.h"
#include "FormatPanelControllers/NBFormatTableDimensionVC.h"
#include "FormatPanelControllers/NBFormatTableSpacingVC.h"
#include "FormatPanelControllers/NBFormatTextAdvancedVC.h"
#include "FormatPanelControllers/NBFormatTextColorVC.h"
#include "FormatPanelControllers/NBFormatTextFontVC.h"
#include "FormatPanelControllers/NBFormatTextLinkVC.h"
#include "FormatPanelControllers/NBFormatTextSizeVC.h"

#include "bwLog.h"

#include <array>

namespace {

// Each panel class gets its own instance of this function, all with the same signature, so that a
// plain function pointer in the table can stand for any of them. The panel is returned as its base
// class. A class can be listed only if it derives from NBFormatBaseVC and its constructor takes
// the nib name, the page and the document in this order.
template <class Panel>
std::unique_ptr<NBFormatBaseVC> MakePanel(const QString &nibName, std::shared_ptr<NBPage> page,
                                          NBLumaretDocument *document)
{
    // The page is taken by value and moved on, so the caller's share passes to the constructor
    // without another reference being counted. The document is handed over as a plain pointer.
    return std::make_unique<Panel>(nibName, std::move(page), document);
}

// The position in the table is the view number: view 0 is the list layout, view 3 the note border.
// A row inserted in the middle therefore shifts the number of each one after it. Too many rows for
// kFormatViewCount do not compile, but too few do, and leave rows of null pointers at the end that
// pass the range check. The first string repeats the class given to MakePanel in the same row, and
// the two must be changed together. The second string is no unique key: the note file and picture
// file panels both have "FormatNoteFile".
constexpr std::array<NBFormatViewDescriptor, kFormatViewCount> kViews = {{
    {"NBFormatListLayoutVC", true, "FormatListLayout", &MakePanel<NBFormatListLayoutVC>},
    {"NBFormatListMarkersVC", true, "FormatListMarkers", &MakePanel<NBFormatListMarkersVC>},
    {"NBFormatNoteAudioVC", true, "FormatNoteAudio", &MakePanel<NBFormatNoteAudioVC>},
    {"NBFormatNoteBorderVC", false, "FormatNoteBorder", &MakePanel<NBFormatNoteBorderVC>},
    {"NBFormatNoteDrawLineVC", true, "FormatNoteDrawLine", &MakePanel<NBFormatNoteDrawLineVC>},
    {"NBFormatNoteDrawFillVC", true, "FormatNoteDrawFill", &MakePanel<NBFormatNoteDrawFillVC>},
    {"NBFormatNoteDrawShadowVC", true, "FormatNoteDrawShadow", &MakePanel<NBFormatNoteDrawShadowVC>},
    {"NBFormatNoteFileVC", true, "FormatNoteFile", &MakePanel<NBFormatNoteFileVC>},
    {"NBFormatNoteIconVC", true, "FormatNoteFileIcon", &MakePanel<NBFormatNoteIconVC>},
    {"NBFormatNotePictureVC", true, "FormatNotePicture", &MakePanel<NBFormatNotePictureVC>},
    {"NBFormatNoteLinkVC", true, "FormatNoteLink", &MakePanel<NBFormatNoteLinkVC>},
    {"NBFormatNoteLockVC", false, "FormatNoteLock", &MakePanel<NBFormatNoteLockVC>},
    {"NBFormatNotePdfVC", true, "FormatNotePDF", &MakePanel<NBFormatNotePdfVC>},
    {"NBFormatNoteSizeVC", true, "FormatNoteSize", &MakePanel<NBFormatNoteSizeVC>},
    {"NBFormatNoteTagVC", false, "FormatNoteTag", &MakePanel<NBFormatNoteTagVC>},
    {"NBFormatNoteTextVC", true, "FormatNoteText", &MakePanel<NBFormatNoteTextVC>},
    {"NBFormatNoteVideoVC", true, "FormatNoteVideo", &MakePanel<NBFormatNoteVideoVC>},
    {"NBFormatNoteWebVC", true, "FormatNoteWeb", &MakePanel<NBFormatNoteWebVC>},
    {"NBFormatNotebookVC", true, "FormatNotebookBasics", &MakePanel<NBFormatNotebookVC>},
    {"NBFormatNotebookSpellingVC", false, "FormatNotebookSpelling", &MakePanel<NBFormatNotebookSpellingVC>},
    {"NBFormatNotebookSyncVC", true, "FormatNotebookSync", &MakePanel<NBFormatNotebookSyncVC>},
    {"NBFormatNotebookAdvancedVC", true, "FormatNotebookAdvanced", &MakePanel<NBFormatNotebookAdvancedVC>},
    {"NBFormatPageBackgroundVC", true, "FormatPageBackground", &MakePanel<NBFormatPageBackgroundVC>},
    {"NBFormatPageBasicsVC", true, "FormatPageBasics", &MakePanel<NBFormatPageBasicsVC>},
    {"NBFormatPageRulesVC", false, "FormatPageRules", &MakePanel<NBFormatPageRulesVC>},
    {"NBFormatParaColorVC", true, "FormatParaColor", &MakePanel<NBFormatParaColorVC>},
    {"NBFormatParaSpacingVC", true, "FormatParaSpace", &MakePanel<NBFormatParaSpacingVC>},
    {"NBFormatParaTabsVC", false, "FormatParaTab", &MakePanel<NBFormatParaTabsVC>},
    {"NBFormatPictureAlignVC", true, "FormatPictureAlign", &MakePanel<NBFormatPictureAlignVC>},
    {"NBFormatPictureScalingVC", true, "FormatPictureScale", &MakePanel<NBFormatPictureScalingVC>},
    {"NBFormatPictureFileVC", true, "FormatNoteFile", &MakePanel<NBFormatPictureFileVC>},
    {"NBFormatSectionBasicsVC", true, "FormatSectionBasics", &MakePanel<NBFormatSectionBasicsVC>},
    {"NBFormatSectionColorVC", true, "FormatSectionColor", &MakePanel<NBFormatSectionColorVC>},
    {"NBFormatSectionTemplateVC", false, "FormatSectionTemplate", &MakePanel<NBFormatSectionTemplateVC>},
    {"NBFormatStyleVC", false, "FormatStyle", &MakePanel<NBFormatStyleVC>},
    {"NBFormatRemarksVC", false, "FormatRemarks", &MakePanel<NBFormatRemarksVC>},
    {"NBFormatTableCellVC", false, "FormatTableCell", &MakePanel<NBFormatTableCellVC>},
    {"NBFormatTableCellSpacingVC", false, "FormatTableCellSpace", &MakePanel<NBFormatTableCellSpacingVC>},
    {"NBFormatTableColumnVC", false, "FormatTableColumn", &MakePanel<NBFormatTableColumnVC>},
    {"NBFormatTableDimensionVC", true, "FormatTableDimension", &MakePanel<NBFormatTableDimensionVC>},
    {"NBFormatTableSpacingVC", true, "FormatTableSpace", &MakePanel<NBFormatTableSpacingVC>},
    {"NBFormatTableBorderVC", false, "FormatTableBorder", &MakePanel<NBFormatTableBorderVC>},
    {"NBFormatTextColorVC", true, "FormatTextColor", &MakePanel<NBFormatTextColorVC>},
    {"NBFormatTextFontVC", true, "FormatTextFont", &MakePanel<NBFormatTextFontVC>},
    {"NBFormatTextLinkVC", true, "FormatTextLink", &MakePanel<NBFormatTextLinkVC>},
    {"NBFormatTextSizeVC", false, "FormatTextSize", &MakePanel<NBFormatTextSizeVC>},
    {"NBFormatTextAdvancedVC", true, "FormatTextAdvanced", &MakePanel<NBFormatTextAdvancedVC>},
}};

} // namespace

// Gives null for a number outside the table, so callers must test the result. The row belongs to
// the table, which lasts as long as the program: the pointer may be kept and must not be deleted.
const NBFormatViewDescriptor *FormatViewDescriptor(uint32_t view)
{
    // The number is unsigned, so one comparison covers both ends: a -1 converted to uint32_t
    // becomes 4294967295 and gives null, as does kFormatViewCount itself, the first number past
    // the end.
    return view < kViews.size() ? &kViews[view] : nullptr;
}

// The caller owns the panel returned. The page and document go to its constructor as they came,
// without a check here for null.
std::unique_ptr<NBFormatBaseVC> MakeFormatPanel(uint32_t view, std::shared_ptr<NBPage> page,
                                                NBLumaretDocument *document)
{
    const NBFormatViewDescriptor *descriptor = FormatViewDescriptor(view);
    // Must stand before the use of the descriptor below, which is null for an unknown view number.
    // The fallback given to the assertion returns a null panel, so callers have to expect one.
    BW_ASSERT(descriptor, "Bad view", return nullptr);
    // The table holds plain character pointers so that it can be constexpr; the QString is made
    // only when a panel is created. The conversion is from Latin-1, so a nib name in the table has
    // to keep to those characters.
    return descriptor->make(QString::fromLatin1(descriptor->nibName), std::move(page), document);
}
