#pragma once

#include "Model/NBNote.h"

class BWImage;
class NBFileRef;
class NBLumaretDocument;
class QImage;

// A file on a page (type 3), shown as an icon or a preview picture with a
// title under it. The file is the note's file reference: kept in the
// notebook's store, or a file outside it found through its locator. The
// preview is a JPEG kept in the store under a reference of its own.
//
// Its settings: "displayAs" (the title, when set) and "size" (the icon
// size, always). Its data record: "data" with "id", then "file" (the path
// as the record writes it) or "type" (the extension), and inside it the
// bytes of stored data in archives ("data"), the preview ("preview") with
// its time ("modified") and, in archives, its bytes ("previewData").
class NBFileNote : public NBNote
{
public:
    explicit NBFileNote(const QString &guid);

    void setDefaults() override;
    std::shared_ptr<NBElement> copy() const override;
    // The note's display text as a line.
    bool appendRepresentationToDocument(NBLumaretDocument &document, bool preserveBorder) override;
    // The store file and the preview are in use.
    void markUsedFileRefs() override;

    // Without a file reference the note is purged (false). An outside file
    // changed since its preview gets a new one; an empty title becomes the
    // file's name. True also when the file cannot be found.
    bool ensureDataLoaded() override;
    // An outside file that exists, is no folder and has an extension can be
    // copied into the notebook while neither the note nor its page, section
    // or notebook is locked.
    bool canImportFile() const override;
    // Copies the outside file into the notebook's store, after which the
    // reference names the stored data; tells the user when the file cannot
    // be found.
    void importFile() override;
    // Makes a new preview of the file in the background (under the GUID
    // when given); without a file to preview, only the warning is given.
    void updatePreview(const QString &previewGuid, bool setUndo, bool warnOnError);
    // The file changed outside: a note that shows a preview gets a new one.
    void fileWasEditedExternally();
    // A preview made in the background, on the main thread: the picture of
    // the preview reference (a new one under the GUID when the note has
    // none, as an undo step when asked), stored as JPEG; the note is saved.
    void previewCreated(const QImage &picture, const QString &refGuid, bool setUndo, uint64_t time);
    // The picture to show: with usePreview set, the preview's picture when
    // there is one; else the file's icon (NBFileIcons.h), and usePreview is
    // cleared.
    std::shared_ptr<BWImage> image(bool &usePreview);

    const QString &displayText() const { return m_displayText; }
    void setDisplayText(const QString &text) { m_displayText = text; }
    uint64_t fileIconSize() const { return m_fileIconSize; }
    void setFileIconSize(uint64_t size) { m_fileIconSize = size; }
    uint64_t previewTime() const { return m_previewTime; }
    void setPreviewTime(uint64_t time) { m_previewTime = time; }
    const std::shared_ptr<NBElement> &previewFileRef() const { return m_previewFileRef.ref(); }
    void setPreviewFileRef(std::shared_ptr<NBElement> preview) { m_previewFileRef = std::move(preview); }

protected:
    void loadSpecialFromXml(BWXmlDecoder &decoder, OpenInfo &openInfo) override;
    void saveSpecialToXml(BWXmlEncoder &encoder, SaveInfo &saveInfo) override;
    bool saveDataToXml(BWXmlEncoder &encoder, SaveInfo &saveInfo) override;
    bool loadData(BWXmlDecoder &decoder, OpenInfo &openInfo) override;

private:
    // What the children of the data record carry.
    struct DataChildren {
        QString alias;
        QString data;
        QString preview;
        QString previewData;
    };
    bool readDataChildren(BWXmlDecoder &decoder, DataChildren &children);
    void takeFileRef(const DataInfo &info, const QString &type, const DataChildren &children, OpenInfo &openInfo);
    void takePreview(const DataChildren &children, OpenInfo &openInfo);
    NBFileRef *file() const;

    uint64_t m_fileIconSize;
    uint64_t m_previewTime = 0;
    NBFileRefHold m_previewFileRef;
    QString m_displayText;
};
