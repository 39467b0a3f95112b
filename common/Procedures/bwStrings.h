#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>

// Small operations the library adds to strings. Indexes are UTF-16 units;
// kBWNotFound (BWArray.h) stands for "not found" and for "to the end". A null
// QString argument stands for "no string".

// The first index at or after start whose unit is not white space (class 4),
// and that unit; the length and a space when there is none.
uint64_t nextNonSpace(const QString &self, uint64_t start, char16_t *character = nullptr);

// The first occurrence of the string at or after start, ignoring case;
// kBWNotFound when start is not below the length or the string is null or empty.
uint64_t indexOfString(const QString &self, const QString &string, uint64_t start);
// Non-overlapping occurrences (case-sensitive), searching on after each match.
uint64_t numberOfOccurrencesOfString(const QString &self, const QString &string);

// Equal ignoring case; false when the string is null.
bool isFuzzyEqualToString(const QString &self, const QString &string);
// Starts or ends with the string, ignoring case; false for a null or empty string.
bool hasFuzzyPrefix(const QString &self, const QString &prefix);
bool hasFuzzySuffix(const QString &self, const QString &suffix);

// The text from start up to end. An end of 0xFFFFFFFF or kBWNotFound means the
// length; a larger end asserts and is taken as the length. A start not below the
// length, or an end not above the start, asserts and answers the empty string.
QString substringFrom(const QString &self, uint64_t start, uint64_t end);

// Deletes from start up to the smaller of end and the length. A start not below
// the length, or above the end, asserts and deletes nothing.
void deleteCharactersFrom(QString &self, uint64_t start, uint64_t end);

// "%d" of the low 32 bits (signed), and "%qd" of all 64 bits. numberString is
// also what the initializer initWithNumber gives.
QString numberString(int64_t number);
QString longNumberString(int64_t number);

// The text in UTF-8, as QString::toUtf8 gives it. toUtf8 first takes a block
// of three bytes per unit and uses a third of it for most text: for a long
// text a fresh mapping whose pages fault in one by one, which costs most on a
// loaded machine. This converts in pieces into a block of the exact size.
QByteArray utf8Bytes(QStringView text);

// A new UUID: 36 upper-case hexadecimal digits and hyphens (8-4-4-4-12),
// random unless a source is set.
QString guidString();
// From now on guidString() answers from the source (an empty function: at
// random again), for a program that must make the same file each time it
// runs. Set before any other thread asks for a GUID; the source may be
// called on any thread.
void SetGuidSource(std::function<QString()> source);

// The single unit of a one-unit string that stands on its own (not half of a
// surrogate pair); 0 otherwise.
char16_t validateFirstUnicodeCharacter(const QString &self);
