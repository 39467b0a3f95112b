#pragma once

#include <QStringView>

#include <cstdint>

// The leading-number rule of numbers written as text: optional white space and
// a sign, then decimal digits; text without digits reads as 0, and values
// saturate at the limits of 32 bits (of 64 bits for LeadingLongInteger).
int32_t LeadingInteger(QStringView text);
int64_t LeadingLongInteger(QStringView text);
