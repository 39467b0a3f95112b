#pragma once

#include "BridgeTest.h"
#include "RecordingHost.h"

#include <QPointF>

// A bridge document shown in a view through a recording host: its pane is
// ready, lays its text out at the view's width and has its lines laid out.
class ShownBridgeTest : public StartedEngineTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the document with the body text (ending with a paragraph mark).
    LBDocument *Show(const std::u16string &body, const QRectF &viewRect = QRectF(0, 0, 300, 400));
    LumaretDoc *doc() const { return document->lumaretDoc(); }
    Pane *pane() const;
    // The editor of the document's pane, as its view makes it; made anew with
    // each document.
    LBPaneEditor &editor();
    // A point on the left part of the character at cp (nearest its left edge), in view coordinates.
    QPointF PointAt(int32_t cp) const;
    // The frame of the display line that holds cp.
    QRectF LineFrameOf(int32_t cp) const;

    RecordingHost recorder;
    TestTextServices services;
    std::unique_ptr<LBDocument> document;
    std::optional<LBPaneEditor> documentEditor;
    int view = 0;
};
