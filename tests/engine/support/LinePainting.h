#pragma once

#include "EngineTest.h"
#include "LayoutDocuments.h"

#include "draw/displayLine.h"

#include <QImage>
#include <QRectF>

// A host whose one view is focused and 400 points wide.
class DrawHost : public TestHost
{
public:
    QRectF ViewRectForPane(LumaretDoc *, Pane *) override { return QRectF(0, 0, 400, 100); }
    bool ViewIsFocused(void *view) override { return view != nullptr; }
};

// Lines laid out and painted with DrawFormattedLine into white images.
class LinePaintingTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The document made active with an insertion point at cp, shown at caretX.
    void PlaceCaret(LumaretDoc *document, int32_t cp, float caretX);

    // Lays out the first line and paints it into a white image at a zoom.
    QImage Paint(LumaretDoc *document, double zoom, const QRectF &line, Kolor lineBackground = kNoKolor,
                 const QRectF &clip = QRectF(), CaretRecord *caret = nullptr);

    DrawHost host;
    int viewToken = 0;
};

bool Dark(QRgb pixel);
int DarkPixelsIn(const QImage &image, const QRect &area);
