#pragma once

#include "document/LumaretDoc.h"
#include "styles/style.h"

#include <QString>

#include <cstdint>
#include <functional>

// User styles for tests, whose records start from the document's defaults and
// take the caller's changes. Each answers the new style's index (kNoIndex when
// it could not be made).

// A paragraph style: a paragraph record and the character record of its text.
using ParagraphStyleChange = std::function<void(ParaProperties &, CharProperties &)>;
uint32_t AddParagraphStyle(LumaretDoc *document, const QString &name, const ParagraphStyleChange &change = {},
                           uint32_t basedOn = 0, uint32_t nextStyle = kNoStyle,
                           uint32_t styleId = kUserStyleId);

// The change that gives a paragraph style's paragraphs a left indent.
ParagraphStyleChange LeftIndented(int32_t leftIndent);

// A style of one record: a character, table or list style.
uint32_t AddRecordStyle(LumaretDoc *document, const QString &name, int32_t propType,
                        const std::function<void(PropertyRecord &)> &change = {});
