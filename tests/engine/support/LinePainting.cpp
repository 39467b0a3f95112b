#include "LinePainting.h"

#include "host/engineState.h"
#include "host/lumaretConfig.h"
#include "panes/display.h"

#include <QPainter>

void LinePaintingTest::SetUp()
{
    SetLumaretHost(&host);
}

void LinePaintingTest::TearDown()
{
    g_lumaretConfig = LumaretConfig{};
    SetLumaretHost(nullptr);
}

void LinePaintingTest::PlaceCaret(LumaretDoc *document, int32_t cp, float caretX)
{
    document->active = 1;
    Pane *pane = CurrentPane(document);
    pane->hostView = &viewToken;
    pane->floater = 1;  // the caret shows whether or not the test application is active
    SelectState &selection = pane->selectState;
    selection.on = 1;
    selection.firstCp = selection.limitCp = cp;
    selection.caretPosition = caretX;
    selection.endOfLine = 0;
}

QImage LinePaintingTest::Paint(LumaretDoc *document, double zoom, const QRectF &line, Kolor lineBackground,
                               const QRectF &clip, CaretRecord *caret)
{
    Pane *pane = CurrentPane(document);
    pane->zoomValue = static_cast<float>(zoom);
    FormatLineState state;
    InitFormatLine(document, pane, &state, kFormatKeepRuns | kFormatDraft);
    FormatLine(kBodyStart, Emu(line.width()), &state);
    QImage image(static_cast<int>(420 * zoom), static_cast<int>(60 * zoom), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(zoom, zoom);
    DrawFormattedLine(&painter, state, lineBackground, caret, 0, line, clip);
    _ReleaseLineRuns(&state);
    return image;
}

bool Dark(QRgb pixel)
{
    return qGray(pixel) < 128;
}

int DarkPixelsIn(const QImage &image, const QRect &area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            count += Dark(image.pixel(x, y));
    }
    return count;
}
