#pragma once

#include "bwTextEncoding.h"

#include <cstdint>

// The encodings behind RTF's code pages (ansicpg, cpg) and character sets
// (fcharset). A code page or character set without one reads as Windows Latin 1.

TextEncoding _EncodingForCodePage(int32_t codePage);

// defaultEncoding is what character set 1 (the default) stands for.
TextEncoding _EncodingForCharSet(int32_t charSet, TextEncoding defaultEncoding);
