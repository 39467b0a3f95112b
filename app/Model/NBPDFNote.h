#pragma once

#include "Model/NBNote.h"

#include <QPointF>

class BWPDFDocument;
class NBLumaretDocument;

// A PDF document in a scrolling area on a page (type 6): the file
// reference's data. The note remembers how it was last viewed and when its
// annotations last changed. Each setting is written only when it differs
// from its default: "annotation" (seconds, 0 never), "display" (1),
// "zoom" (× 100, 100), "autoScale" (0 when off), "hide" (1 when on),
// "scroll" (a position whose x is 0 counts as none).
class NBPDFNote : public NBNote
{
public:
    // Changed on both sides, annotating both copies makes a conflict page.
    bool seriousConflictWith(NBNote &other, uint64_t lastSync) override;
    // A copy annotated later brings its document even where the stored one
    // has the same reference.
    bool sync(NBSyncRecord &mine, NBSyncRecord &other) override;

    explicit NBPDFNote(const QString &guid);

    // Also drops the file reference's cached document.
    void setDefaults() override;
    // The first page's picture.
    bool appendRepresentationToDocument(NBLumaretDocument &document, bool preserveBorder) override;
    std::shared_ptr<NBElement> copy() const override;

    // Whether the file reference yields a document (loaded and cached).
    bool ensurePDFLoaded();
    std::shared_ptr<BWPDFDocument> pdfDocument();
    // The document the file reference holds now, without loading it.
    std::shared_ptr<BWPDFDocument> cachedPDFDocument() const;

    uint64_t annotationTime() const { return m_annotationTime; }
    void setAnnotationTime(uint64_t time) { m_annotationTime = time; }
    int32_t displayMode() const { return m_displayMode; }
    void setDisplayMode(int32_t mode) { m_displayMode = mode; }
    double zoomValue() const { return m_zoomValue; }
    void setZoomValue(double zoom) { m_zoomValue = zoom; }
    const QPointF &scrollPosition() const { return m_scrollPosition; }
    void setScrollPosition(const QPointF &position) { m_scrollPosition = position; }
    bool autoScales() const { return m_autoScales; }
    void setAutoScales(bool autoScales) { m_autoScales = autoScales; }
    bool hideAnnotations() const { return m_hideAnnotations; }
    void setHideAnnotations(bool hide) { m_hideAnnotations = hide; }

protected:
    void loadSpecialFromXml(BWXmlDecoder &decoder, OpenInfo &openInfo) override;
    void saveSpecialToXml(BWXmlEncoder &encoder, SaveInfo &saveInfo) override;

private:
    uint64_t m_annotationTime = 0;
    int32_t m_displayMode = 1;
    double m_zoomValue = 1.0;
    QPointF m_scrollPosition;
    bool m_autoScales = true;
    bool m_hideAnnotations = false;
};

// A magnification as the records write it: whole percent, cut off; one
// that is not a finite number, or whose percent does not fit, is 100.
int64_t ZoomPercent(double zoom);
