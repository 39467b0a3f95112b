#pragma once

#include <cstdint>

// In-place conversion of arrays of big-endian records read from files into the
// host's order. A field template is read two bits at a time from its least
// significant end, one code per field from offset 0:
//   0: 16-bit, left alone   1: 16-bit, swapped   2: 32-bit, left alone   3: 32-bit, reversed
// e.g. 5 = a point of two 16-bit fields, 85 = a rectangle of four.

// Reverses the 32-bit field at fieldOffset in each of count records.
void Swap32Array(void *records, int32_t count, uint64_t recordSize, uint64_t fieldOffset);

// Applies the template to each of count records.
void SwapStruct(void *records, int32_t count, uint64_t recordSize, uint64_t fieldTemplate);
