#pragma once

#include "document/LumaretDoc.h"

#include "knots/pictureObjects.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <vector>

// Documents and checks for the tests of the engine's text format.

// Builds the key tables once per process.
void EnsureLumxKeys();

// A document of kind 0 made from a seed: text with markup characters, page
// and column breaks, surrogate pairs and format characters; knots of every
// type with their data (bookmarks with GUIDs and the variables that name
// them, tables with coloured rows, lists, pictures with PNG data); styles;
// character, paragraph, chapter, table, list and frame records in runs and
// kinks.
LumaretDocPtr GeneratedDocument(uint32_t seed);

// A small PNG of a colour, and the picture entry that holds it (the document
// takes the references); answers the picture's index.
QByteArray SmallPng(uint32_t colour);
uint32_t AddTestPicture(LumaretDoc *document, const QByteArray &png, const QString &name);

// A picture of a test document: the image object (the document takes it),
// where it comes from and its name.
struct TestPicture
{
    LumaretObject *image;
    uint32_t source = 0;  // 0 embedded, 1 resource, 2 by path
    QString path;
    QString name;
};
// A document whose body holds one picture kink per picture, in order, then
// the text.
LumaretDocPtr DocumentWithPictures(const std::vector<TestPicture> &pictures, const std::u16string &text = {});
// The image of a picture entry (null when there is none).
const LumaretImage *PictureImage(const LumaretDoc *document, uint32_t index);
// The encoded bytes of a picture of an image of that size and format, filled
// with one value (a picture that compresses to next to nothing).
QByteArray PlainPng(int width, int height, QImage::Format format);

// A bookmark holding the GUID followed by a variable that names it (through
// the bookmark map's entry 0); the variable's offset in the body.
inline constexpr int32_t kVariableOffset = 41;
LumaretDocPtr DocumentWithBookmarkAndVariable(const QString &guid);

// The first difference between two documents in text, runs (by record
// content), knots (by kink data and record content), styles (by name, kind,
// built-in id and record content) and picture bytes; empty when none.
QString DocumentDifference(const LumaretDoc *a, const LumaretDoc *b);

// The file's text; fails the test when it cannot be read.
QString FixtureText(const QString &name);
