#pragma once

#include <QString>

#include <cstdint>

// The arithmetic of text notes: an expression typed before "=" at the end of
// a paragraph gets its result inserted after the "=". Pure and stateless, so
// any thread may call it.

// Evaluates the expression, which ends with "=": infix (or reverse Polish with
// rpn) over + - * / % ^, parentheses, commas between arguments and the named
// functions and constants; in degrees with useDegrees. The result comes back
// formatted with significantDigits as "%.*g" with allowScientific, else as an
// integer when it has no fraction, else with that many decimals. A failure
// comes back as a short marker in angle brackets ("<divide by 0>").
QString CalculateExpression(const QString &expression, bool rpn, bool useDegrees, bool allowScientific,
                            int32_t significantDigits);
