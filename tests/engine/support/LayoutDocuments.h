#pragma once

#include "TestDocuments.h"
#include "layout/formatLine.h"

#include <QColor>
#include <QSize>

#include <functional>
#include <string>
#include <vector>

// Documents for layout tests: every run in a known installed face ("DejaVu
// Sans" 12 pt unless told otherwise), so that widths are Qt's measurements of
// that face.
LumaretDocPtr LayoutDocument(const std::u16string &body, const std::vector<TestKink> &kinks = {},
                             const QString &font = QStringLiteral("DejaVu Sans"), int16_t quarto = 48);

// Changes the paragraph (character) properties of the run at cp, up to the next run.
void EditParagraph(LumaretDoc *document, int32_t cp, const std::function<void(ParaProperties &)> &edit);
void EditCharacters(LumaretDoc *document, int32_t cp, const std::function<void(CharProperties &)> &edit);

// One formatted line, as the tests read it.
struct LaidOutLine
{
    int32_t firstCp;
    int32_t limitCp;
    float height;
    float baseline;
    float leftEdge;
    float contentRight;
    float naturalRight;
    uint32_t stopCode;
    uint32_t breakKind;
    uint32_t pullBack;
    float endMarkWidth;
    bool overflow;
};

// Lays out the body line by line at a width in points (runs kept with flag 0x2).
std::vector<LaidOutLine> LayOutBody(LumaretDoc *document, float width, uint32_t flags = kFormatKeepRuns);

// Sets the value and first half-word of the kink entry at a body offset.
void SetKinkData(LumaretDoc *document, int32_t offset, uint32_t value, uint16_t half1);

// Adds a picture of a size in pixels, all of one colour; answers its index in pictureInfos.
uint32_t AddPicture(LumaretDoc *document, const QSize &size, const QColor &fill = Qt::gray);

// Points to EMU.
inline int32_t Emu(double points)
{
    return static_cast<int32_t>(points * 12700.0);
}
