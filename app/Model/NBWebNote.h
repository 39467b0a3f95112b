#pragma once

#include "Model/NBLinkNote.h"

class NBLumaretDocument;

// A live web page on a page (type 11), shown at a magnification. Its
// record: "link" and "zoom" (× 100) always, and the common data record when
// its address is a file outside the notebook.
class NBWebNote : public NBNote
{
public:
    // Changed on both sides, a different address makes a conflict page.
    bool seriousConflictWith(NBNote &other, uint64_t lastSync) override;

    explicit NBWebNote(const QString &guid);

    void setDefaults() override;
    std::shared_ptr<NBElement> copy() const override;

    // The address, first brought up to date with a moved file.
    QString url();
    // Stores the address and gives the note the reference it needs.
    void setUrl(const QString &url);
    bool appendRepresentationToDocument(NBLumaretDocument &document, bool preserveBorder) override;
    void setUrlOnly(const QString &url) { m_address.setUrlOnly(url); }
    uint64_t moveCount() const { return m_address.moveCount(); }
    void setMoveCount(uint64_t count) { m_address.setMoveCount(count); }
    double zoomValue() const { return m_zoomValue; }
    void setZoomValue(double zoom) { m_zoomValue = zoom; }

protected:
    void loadSpecialFromXml(BWXmlDecoder &decoder, OpenInfo &openInfo) override;
    void saveSpecialToXml(BWXmlEncoder &encoder, SaveInfo &saveInfo) override;
    bool saveDataToXml(BWXmlEncoder &encoder, SaveInfo &saveInfo) override;
    bool loadData(BWXmlDecoder &decoder, OpenInfo &openInfo) override;

private:
    NBNoteAddress m_address;
    double m_zoomValue = 1.0;
};
