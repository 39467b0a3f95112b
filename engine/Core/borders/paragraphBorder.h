#pragma once

#include "document/LumaretDoc.h"
#include "borders/borderDisplay.h"

#include <cstdint>

// The side codes of one line of a bordered paragraph. Consecutive paragraphs
// with equal borders and indents form one bordered run: the run's first line
// opens it and the last line of its last paragraph closes it; a table cell
// starts and ends runs of its own.
void GetParagraphBorderEdges(LumaretDoc *document, Pane *pane, const DocRange &paragraph,
                             const ParaProperties &properties, int32_t lineFirstCp,
                             int32_t lineLimitCp, BorderDisplay *display);
