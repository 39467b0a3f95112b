#pragma once

#include "BWXmlDecoder.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// The tag vocabulary of the engine's own text format: the key codes its
// readers switch on, the tag texts of enumerated values, and the two key
// tables built once at launch.

enum LumxKey : int32_t {
    kLumxBase = 1001,
    kLumxChar = 1003,
    kLumxClass = 1004,
    kLumxDiv = 1007,
    kLumxDocprop = 1008,
    kLumxFonts = 1015,
    kLumxFormat = 1017,
    kLumxK0 = 1023,
    kLumxK1 = 1024,
    kLumxKnots = 1025,
    kLumxKnot = 1026,
    kLumxLength = 1027,
    kLumxLev = 1028,
    kLumxMagic = 1031,
    kLumxNext = 1035,
    kLumxNormalList = 1038,
    kLumxNormalTable = 1039,
    kLumxPara = 1044,
    kLumxImages = 1048,
    kLumxPreview = 1051,
    kLumxPrint = 1052,
    kLumxProperties = 1053,
    kLumxProp = 1054,
    kLumxRelative = 1055,
    kLumxRun = 1056,
    kLumxShowPage = 1065,
    kLumxStructure = 1069,
    kLumxStyles = 1070,
    kLumxSubver = 1071,
    kLumxSysVer = 1072,
    kLumxText = 1073,
    kLumxType = 1074,
    kLumxRoot = 1075,
    kLumxValue = 1076,
    kLumxVer = 1077,
    kLumxWriteVer = 1085,
    kLumxZoom = 1087,
    kLumxAlign = 1089,
    kLumxBookmark = 1101,
    kLumxColor = 1139,
    kLumxFont = 1153,
    kLumxHeight = 1161,
    kLumxOpacity = 1186,
    kLumxImage = 1191,
    kLumxStyle = 1203,
};

// Tag texts of enumerated values, by stored value.
extern const QStringList g_knotTypeTags;      // 17, the first empty
extern const QStringList g_kinkTypeTags;      // 4
extern const QStringList g_dividerTypeTags;   // 11
extern const QStringList g_variableTypeTags;  // 16
extern const QStringList g_vertAlignTags;     // 4
extern const QStringList g_pictureSourceTags; // 3
extern const QStringList g_propTypeTags;      // 9, the seventh empty
extern const QStringList g_markerTypeTags;    // 5

// A picture entry's source, by its position in g_pictureSourceTags.
enum : uint32_t {
    kPictureEmbedded = 0,
    kPictureFromResource = 1,
    kPictureByPath = 2,
};
extern const QStringList g_numberFormatTags;  // 12
extern const QStringList g_tabAlignTags;      // 5
extern const QStringList g_tabLeaderNames;    // 6, written lower-cased

// The enumeration table of a property atom; null for an atom without one.
const QStringList *EnumAtomStringTableXml(int32_t propType, uint32_t atomId);

// The index of a property element's text in an enumeration table, compared
// ignoring case; an empty text answers 0, an unknown one asserts "Unknown tag
// value" and answers 0.
int32_t EnumAtomValueForString(const QString &value, const QStringList &values);

// Builds both tables, g_documentKeyDecoder (tag to key, for every reader; none
// until this has run) and g_keyEncoder (key to tag, for the property writer),
// and makes the tag table the decoder class's current one. A second call
// asserts "Already done" and builds them afresh.
void CreateLumaretXmlDecoder();

// The key of a tag in the document table; 0 when it has none.
int32_t LumxKeyForTag(const QString &tag);
