/*
 * Puts a picture into a document in two steps: the image goes into the document's picture table,
 * then a single-kink picture knot carrying the table index replaces the selection. InsertPicture
 * does both, while InsertPictureWithIndex alone serves a picture that is already stored. The undo
 * record is opened before the first change to the text and closed on each way out after that.
 */
#include "knots/picture.h"
#include "edit/editChange.h"
#include "knots/pictureObjects.h"

#include "BWArray.h"
#include "BWArrayCP.h"
#include "bwStrings.h"
#include "edit/deleteText.h"
#include "host/engineState.h"
#include "edit/undoRecord.h"
#include "knots/knot.h"
#include "knots/knotEdit.h"
#include "host/lumaretConfig.h"
#include "knots/pictureRecords.h"
#include "properties/propertyFetch.h"
#include "edit/replaceRange.h"

uint32_t StorePicture(LumaretDoc *document, LumaretObject *image, const QString &name)
{
    PictureEntry entry{};
    entry.image = image;
    entry.name = NewTextObject(name.isNull() ? guidString() : name);
    // A null name gets a generated one and named 0; an empty but non-null name still counts as
    // given.
    entry.named = name.isNull() ? 0 : 1;
    const uint64_t index = document->pictureInfos->addEntry(&entry);
    if (index == kBWNotFound) {
        ReleaseObject(entry.name);
        return kNoIndex;
    }
    // The image is retained only once the entry is in the table, so the failure path has just the
    // new name to release.
    RetainObject(image);
    return uint32_t(index);
}

bool InsertPictureWithIndex(LumaretDoc *document, Pane *pane, uint32_t pictureIndex,
                            int32_t undoDescriptor)
{
    KinkEntry data{kKnotPicture, kKinkSingle, kNoPropertyIndex, pictureIndex, kPictureAlignFull,
                   g_lumaretConfig.naturalSizePictures ? kPictureZoomNatural : kPictureZoomFit, 0};
    PropertyRecord properties{};
    properties.propType = kPropChar;
    properties.tableIndex = kNoPropertyIndex;
    // Read before the selection's text is deleted; ApplyPropsToRange puts them on the new picture
    // afterwards.
    FetchCharPropsFromSelection(document, pane, &properties.props.charProps);
    const SelectState &selection = pane->selectState;
    DocRange range{document, selection.firstCp, selection.limitCp};
    const bool undo = undoDescriptor != 0 && document->docType == kDocNote;
    if (undo)
        SetUndoForRange(range, pane, kUndoReplaceRange, UndoDescriptor(undoDescriptor));
    if (IsColumnSelection(selection) && !DeleteColumnText(document, pane, &range)) {
        if (undo)
            CommitUndoForRange(nullptr);
        return false;
    }

    KinkEntry old;
    // A selection of exactly one picture is being replaced: the new one takes over its extra
    // value, zoom and opacity, but keeps its own index. This must precede the insertion, which
    // deletes the old kink.
    if (range.limitCp == range.firstCp + 1 && KinkEntryAtCp(document, range.firstCp, &old)
        && old.knotType == kKnotPicture) {
        data.extra = old.extra;
        data.half1 = old.half1;
        data.half2 = old.half2;
    }
    if (!InsertKnotCore(&range, pane, kKnotPicture, 1, 0, nullptr, 1, &data, false)) {
        if (undo)
            CommitUndoForRange(nullptr);
        return false;
    }
    // A copy goes to ApplyPropsToRange, as range is still needed for the caret behind the picture
    // and for the undo record.
    DocRange picture = range;
    ApplyPropsToRange(&picture, pane, properties);
    FollowEdit(SelectChange(document, pane, range.limitCp, range.limitCp, false));
    if (undo)
        CommitUndoForRange(&range);
    return true;
}

bool InsertPicture(LumaretDoc *document, Pane *pane, LumaretObject *image, const QString &name,
                   int32_t undoDescriptor)
{
    if (!image)
        return false;
    const uint32_t index = StorePicture(document, image, name);
    return index != kNoIndex && InsertPictureWithIndex(document, pane, index, undoDescriptor);
}
