#include "Core/xmlFileKeys.h"

#include "bwLog.h"

namespace {

struct NamedKey {
    NotebookKey code;
    const char *name;
};

const NamedKey kNotebookKeys[] = {
    {kNBKeyTxalign, "txalign"},
    {kNBKeyAnnotation, "annotation"},
    {kNBKeyArchive, "archive"},
    {kNBKeyArchover, "archover"},
    {kNBKeyArrow1, "arrow1"},
    {kNBKeyArrow0, "arrow0"},
    {kNBKeyAutoScale, "autoScale"},
    {kNBKeyBackground, "background"},
    {kNBKeyEd, "ed"},
    {kNBKeyBorder, "border"},
    {kNBKeyCell, "cell"},
    {kNBKeyCheck, "check"},
    {kNBKeyChecks, "checks"},
    {kNBKeyChild, "child"},
    {kNBKeyChildren, "children"},
    {kNBKeyClosed, "closed"},
    {kNBKeyCloud, "cloud"},
    {kNBKeyColor, "color"},
    {kNBKeyColumnCount, "columnCount"},
    {kNBKeyColumn, "column"},
    {kNBKeyColumns, "columns"},
    {kNBKeyColumnType, "columnType"},
    {kNBKeyConflict, "conflict"},
    {kNBKeyCreated, "created"},
    {kNBKeyCustomColor, "customColor"},
    {kNBKeyCurve, "curve"},
    {kNBKeyDate, "date"},
    {kNBKeyDisplay, "display"},
    {kNBKeyDisplayAs, "displayAs"},
    {kNBKeyDrawing, "drawing"},
    {kNBKeyEtag, "etag"},
    {kNBKeyEtags, "etags"},
    {kNBKeyEv, "ev"},
    {kNBKeyExpanded, "expanded"},
    {kNBKeyExpand, "expand"},
    {kNBKeyFile, "file"},
    {kNBKeyFiles, "files"},
    {kNBKeyFrame, "frame"},
    {kNBKeyFromTemplate, "fromTemplate"},
    {kNBKeyFrozen, "frozen"},
    {kNBKeyGridColor, "gridColor"},
    {kNBKeyGroup, "group"},
    {kNBKeyId, "id"},
    {kNBKeyHeight, "height"},
    {kNBKeyHide, "hide"},
    {kNBKeyHideBmk, "hide_bmk"},
    {kNBKeyIgnore, "ignore"},
    {kNBKeyImage, "image"},
    {kNBKeyImages, "images"},
    {kNBKeyImport, "import"},
    {kNBKeyIndent, "indent"},
    {kNBKeyEnd, "end"},
    {kNBKeyLocked, "locked"},
    {kNBKeyV1v2, "v1v2"},
    {kNBKeyLastBackup, "lastBackup"},
    {kNBKeyLastSectionSave, "lastSectionSave"},
    {kNBKeyLastPath, "lastPath"},
    {kNBKeyLastPage, "lastPage"},
    {kNBKeyLastSave, "lastSave"},
    {kNBKeyLastSync, "lastSync"},
    {kNBKeyLastX, "lastX"},
    {kNBKeyLineColor, "lineColor"},
    {kNBKeyStyle, "style"},
    {kNBKeyLink, "link"},
    {kNBKeyAlias, "alias"},
    {kNBKeyLock, "lock"},
    {kNBKeyMaster, "master"},
    {kNBKeyMasterAlias, "masterAlias"},
    {kNBKeyModified, "modified"},
    {kNBKeyModifiedBy, "modifiedBy"},
    {kNBKeyName, "name"},
    {kNBKeyNavWidth, "navWidth"},
    {kNBKeyResize, "resize"},
    {kNBKeyNoprint, "noprint"},
    {kNBKeyNotebook, "notebook"},
    {kNBKeyData, "data"},
    {kNBKeyDtab, "dtab"},
    {kNBKeyNote, "note"},
    {kNBKeyLumaret, "lumaret"},
    {kNBKeyRtf, "rtf"},
    {kNBKeyZidir, "zidir"},
    {kNBKeyZidirVer, "zidir_ver"},
    {kNBKeyOffset, "offset"},
    {kNBKeyOpacity, "opacity"},
    {kNBKeyPage, "page"},
    {kNBKeyPages, "pages"},
    {kNBKeyPassword, "password"},
    {kNBKeyHint, "hint"},
    {kNBKeyPath, "path"},
    {kNBKeyPoint, "point"},
    {kNBKeyPoints, "points"},
    {kNBKeyPreview, "preview"},
    {kNBKeyPreviewData, "previewData"},
    {kNBKeyPreviewMod, "previewMod"},
    {kNBKeyRecording, "recording"},
    {kNBKeyReltemplate, "reltemplate"},
    {kNBKeyRem, "rem"},
    {kNBKeyRotatedRect, "rotatedRect"},
    {kNBKeyRotate2, "rotate2"},
    {kNBKeyRotate, "rotate"},
    {kNBKeyRowCount, "rowCount"},
    {kNBKeyRow, "row"},
    {kNBKeyRows, "rows"},
    {kNBKeyRuleLine, "ruleLine"},
    {kNBKeySb, "sb"},
    {kNBKeyScale, "scale"},
    {kNBKeyScroll, "scroll"},
    {kNBKeySection, "section"},
    {kNBKeySections, "sections"},
    {kNBKeyAngle, "angle"},
    {kNBKeyAngleNorth, "angleNorth"},
    {kNBKeyBlur, "blur"},
    {kNBKeyShadowColor, "shadowColor"},
    {kNBKeySimpleSync, "simpleSync"},
    {kNBKeySize, "size"},
    {kNBKeySnapToGrid, "snapToGrid"},
    {kNBKeySpacingY, "spacingY"},
    {kNBKeySpacingX, "spacingX"},
    {kNBKeyWord, "word"},
    {kNBKeySpelling, "spelling"},
    {kNBKeyNobkg, "nobkg"},
    {kNBKeyNopreview, "nopreview"},
    {kNBKeyNospell, "nospell"},
    {kNBKeySync, "sync"},
    {kNBKeySysVer, "sys_ver"},
    {kNBKeyBorders, "borders"},
    {kNBKeyTable, "table"},
    {kNBKeyTag, "tag"},
    {kNBKeyTags, "tags"},
    {kNBKeyTemplateGuid, "templateGuid"},
    {kNBKeyTemplate, "template"},
    {kNBKeyTemplateMap, "templateMap"},
    {kNBKeyTTitle, "t_title"},
    {kNBKeyThickness, "thickness"},
    {kNBKeyTile, "tile"},
    {kNBKeyTime, "time"},
    {kNBKeyTitle, "title"},
    {kNBKeyType, "type"},
    {kNBKeyUser, "user"},
    {kNBKeyVersion, "version"},
    {kNBKeyWidth, "width"},
    {kNBKeyWorkbench, "workbench"},
    {kNBKeyZoom, "zoom"},
};

BWXmlKeyTable BuildNotebookKeyTable()
{
    BWXmlKeyTable table;
    table.reserve(qsizetype(std::size(kNotebookKeys)));
    for (const NamedKey &key : kNotebookKeys)
        EnterNotebookKey(table, key.code, QString::fromLatin1(key.name));
    return table;
}

} // namespace

const BWXmlKeyTable &NotebookKeyTable()
{
    static const BWXmlKeyTable table = BuildNotebookKeyTable();
    return table;
}

void CreateNotebookKeyTable()
{
    BWXmlDecoder::setClassKeyDecoder(NotebookKeyTable());
}

void EnterNotebookKey(BWXmlKeyTable &table, int32_t code, const QString &name)
{
    BW_ASSERT(!table.contains(name), "Duplicate tag");
    table.insert(name, code);
}
