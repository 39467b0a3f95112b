#pragma once

#include "bwKolor.h"

#include <QString>

// The storage text of a Kolor: "{red, green, blue}" when the opacity is exactly
// 100, otherwise "{red, green, blue, opacity}" with the whole top byte, so that
// every 32-bit value (kNoKolor too) reads back unchanged.
QString NewKolorString(Kolor kolor);

// The storage text back to a Kolor. Text shorter than 9 characters or with
// fewer than three ", "-separated fields inside its outer two characters gives
// kNoKolor; each field keeps the low 8 bits of its leading integer. No validity
// test follows: "{1, 2, 3, 0}" keeps its colour bytes with opacity 0.
Kolor KolorFromString(const QString &text);

// The text shown for a colour in the colour menus: style 1 "(255, 128, 0)",
// style 2 "(1.00, 0.50, 0.00)", style 3 "#FF8000", each followed by two spaces
// and the percentage when not opaque; an em dash for no colour or another style.
QString ColorDisplayString(Kolor kolor, int style);
