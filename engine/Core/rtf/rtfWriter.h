#pragma once

#include "document/LumaretDoc.h"

#include <QString>

#include <cstdint>

// Writing a range of a document as RTF: the one RTF writer of the system, for
// copies to the pasteboard, text stored as RTF and the exports. What plain RTF
// cannot say travels in the engine's private control words ("lumr..."), so
// that our reader brings the range back without loss.

// The options, a bit set.
inline constexpr uint32_t kRtfNoDocumentProperties = 1;  // and of each chapter only \sect and \sectd
inline constexpr uint32_t kRtfPictureReferences = 2;     // pictures not embedded are written as references
inline constexpr uint32_t kRtfNoStyles = 4;              // Normal and the list-level styles alone
inline constexpr uint32_t kRtfPlainLists = 8;            // no list templates, markers or row geometry

// The complete RTF of the range, never empty. attachmentFolder is empty for
// plain RTF or an existing folder that receives the pictures of an RTFD
// package. The range's document must not be null. Runs on the thread that
// owns the document; nothing fails: inconsistencies are logged and the
// writer goes on.
QString ExportRtf(const DocRange &range, const QString &attachmentFolder, uint32_t options);
