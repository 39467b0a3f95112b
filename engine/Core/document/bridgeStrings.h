#pragma once

#include <QString>

#include <cstdint>

// Where engine text meets strings: checked helpers that never read or write
// outside the string or the buffer, whatever index or count they are given.

// Appends count units (nothing for a count of 0 or no units).
void AppendCharactersToString(QString *string, const char16_t *units, int64_t count);

// Inserts insert at index; an index past the end asserts "Insert after end of
// string" and inserts at the end, a negative one "Index out of range" and
// inserts at the start.
void InsertStringIntoString(QString *string, const QString &insert, int64_t index);

// The unit at index; an index outside the string asserts "Index out of range"
// and answers a space.
char16_t CharacterInString(const QString &string, int64_t index);

// Copies min(length, capacity) units into the buffer and answers that count.
int64_t CopyUnicodeFromString(const QString &string, char16_t *buffer, int64_t capacity);
