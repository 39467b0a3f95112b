#pragma once

#include "Model/NBNote.h"

class NBLumaretDocument;
class NBNotebook;

// The address of a link or web note. A file address (beginning "file:/", or
// "file:~/" below the home folder) also gives the note a file reference to
// that outside file, so that the address follows the file when it moves.
class NBNoteAddress
{
public:
    const QString &url() const { return m_url; }
    void setUrlOnly(const QString &url) { m_url = url; }
    uint64_t moveCount() const { return m_moveCount; }
    void setMoveCount(uint64_t count) { m_moveCount = count; }

    // Gives the note the reference the address needs: for a file address
    // the notebook's reference under the GUID (read without a GUID map),
    // else a new outside reference to the file, under the GUID when one is
    // read without a map and a fresh one otherwise. Other addresses have none.
    void assignFileRef(NBNote &note, const QString &guid, NBNotebook *notebook, const GuidMap *guidMap);
    // When the reference found its file elsewhere since the address was
    // made, the address becomes the file's present one.
    void updateUrlForMovedFile(NBNote &note);

private:
    QString m_url;
    uint64_t m_moveCount = 0;
};

// A clickable link on a page (type 5): an internal link, a web address or a
// file address, shown as its display text. Its record: "displayAs", then
// an empty "data" with "id" (the file reference, when there is one),
// "link" and "size" (the font size).
class NBLinkNote : public NBNote
{
public:
    // Changed on both sides, a different address makes a conflict page.
    bool seriousConflictWith(NBNote &other, uint64_t lastSync) override;

    explicit NBLinkNote(const QString &guid);

    std::shared_ptr<NBElement> copy() const override;
    // A link's file reference stays marked as not in use.
    void markUsedFileRefs() override {}

    // The address, first brought up to date with a moved file.
    QString url();
    // Stores the address and gives the note the reference it needs.
    void setUrl(const QString &url);
    bool appendRepresentationToDocument(NBLumaretDocument &document, bool preserveBorder) override;
    void setUrlOnly(const QString &url) { m_address.setUrlOnly(url); }
    uint64_t moveCount() const { return m_address.moveCount(); }
    void setMoveCount(uint64_t count) { m_address.setMoveCount(count); }
    const QString &displayText() const { return m_displayText; }
    void setDisplayText(const QString &text) { m_displayText = text; }
    uint64_t fontSize() const { return m_fontSize; }
    void setFontSize(uint64_t size) { m_fontSize = size; }

    // A note without address is purged (false); an empty display text is
    // made from the address.
    bool ensureDataLoaded() override;

protected:
    void loadSpecialFromXml(BWXmlDecoder &decoder, OpenInfo &openInfo) override;
    void saveSpecialToXml(BWXmlEncoder &encoder, SaveInfo &saveInfo) override;
    bool loadData(BWXmlDecoder &decoder, OpenInfo &openInfo) override;

private:
    NBNoteAddress m_address;
    QString m_displayText;
    uint64_t m_fontSize;
};

// The text a link note shows: empty without address; for an internal link
// its short text when it has one, else its path; any other address without
// its percent escapes.
QString DisplayTextForLinkNote(NBLinkNote &note);
