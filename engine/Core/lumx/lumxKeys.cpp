#include "lumx/lumxKeys.h"

#include "bwLog.h"
#include "host/engineState.h"
#include "properties/propertyRecords.h"

#include <iterator>

const QStringList g_knotTypeTags = {
    QString(), "autonum", "bookmark", "chapter", "checkbox", "divider", "link", "list", "note",
    "pic", "short", "table", "row", "tag", "toc", "toce", "var"};
const QStringList g_kinkTypeTags = {"-", "beg", "mid", "end"};
const QStringList g_dividerTypeTags = {"asterisk", "2diamond", "diamond", "diamondLine",
                                   "square", "squareLine", "circle", "circleLine",
                                   "pyramid", "plainLine", "theEnd"};
const QStringList g_variableTypeTags = {
    "bookref", "chapname", "chapno", "chapno1", "date", "docname", "endref", "link",
    "pagecount", "wordcount", "pageno", "bookpage", "picno", "time", "bookrefpage", "linkpage"};
const QStringList g_vertAlignTags = {"vatop", "vabottom", "vacenter", "vafull"};
const QStringList g_pictureSourceTags = {"embed", "resource", "path"};
const QStringList g_propTypeTags = {"char", "para", "chap", "frame", "table",
                                    "list", QString(), "border", "doc"};
const QStringList g_markerTypeTags = {"undef", "bullet", "check", "#", "pic"};
const QStringList g_numberFormatTags = {"1", "ru", "rl", "au", "al", "o",
                                        "ot", "c", "s", "16", "8", "2"};
const QStringList g_tabAlignTags = {"left", "right", "center", "decimal", "bar"};
const QStringList g_tabLeaderNames = {"None", "Dots", "Hyphens", "Equals", "Line", "Thick line"};

namespace {

const QStringList kUnderline = {"None", "Single", "Word", "Double", "Dotted", "Dashed", "Thick"};
const QStringList kCaps = {"none", "upper", "lower", "small", "first"};
const QStringList kHorizontalAlign = {"left", "center", "justify", "right"};
const QStringList kBorderKinds = {
    "None", "Left", "Right", "Left+right", "Top", "Bottom", "Top+bottom", "Box", "Between",
    "Box+between", "Box+row1", "Box+column1", "Box+row1+column1", "Row1", "Row1box+between",
    "Row1+columns"};
const QStringList kBorderLines = {"Single", "Double", "Dots", "Dashes",
                                  "Serrated", "Scallops", "Gradient"};
const QStringList kChapterStart = {"page", "column", "even", "odd", "same"};
const QStringList kPageNumberPosition = {"none", "tl", "tc", "tr", "ti", "to",
                                         "bl", "bc", "br", "bi", "bo"};
const QStringList kFrameWrap = {"overlap", "underlay", "avoid", "wider",
                                "left", "right", "inside", "outside"};
const QStringList kFrameAnchors = {"Margin", "Page"};
const QStringList kFrameHorizontal = {"Left", "Center", "Right", "Absolute", "Inside", "Outside"};
const QStringList kFrameVertical = {"Top", "Center", "Bottom", "Absolute"};

struct Enumeration
{
    int32_t propType;
    uint32_t atomId;
    const QStringList *values;
};

const Enumeration kEnumerations[] = {
    {kPropChar, 5, &kUnderline},
    {kPropChar, 7, &kCaps},
    {kPropPara, 3, &kHorizontalAlign},
    {kPropPara, 25, &kBorderKinds},
    {kPropPara, 26, &kBorderLines},
    {kPropChapter, 2, &kChapterStart},
    {kPropChapter, 6, &kPageNumberPosition},
    {kPropChapter, 7, &g_numberFormatTags},
    {kPropFrame, 3, &kFrameWrap},
    {kPropFrame, 13, &kFrameAnchors},
    {kPropFrame, 14, &kFrameHorizontal},
    {kPropFrame, 15, &kFrameAnchors},
    {kPropFrame, 16, &kFrameVertical},
    {kPropFrame, 17, &kBorderKinds},
    {kPropFrame, 18, &kBorderLines},
    {kPropTable, 4, &kHorizontalAlign},
    {kPropTable, 25, &kBorderKinds},
    {kPropTable, 26, &kBorderLines},
    {kPropBorder, 1, &kBorderKinds},
    {kPropBorder, 2, &kBorderLines},
};

struct Key
{
    int32_t code;
    const char *tag;
};

// Registered only in the decoder's table.
const Key kDecoderKeys[] = {
    {1000, "ascent"}, {1001, "base"}, {1002, "bin"}, {1003, "char"}, {1004, "class"},
    {1005, "cp"}, {1006, "current"}, {1007, "div"}, {1008, "docprop"}, {1009, "draft"},
    {1010, "drawsize"}, {1011, "dropcache"}, {1012, "ellist"}, {1013, "item"}, {1014, "facing"},
    {1015, "fonts"}, {1016, "fpanel"}, {1017, "format"}, {1018, "frames"}, {1019, "frame"},
    {1020, "id"}, {1022, "kink"}, {1023, "k0"}, {1024, "k1"}, {1025, "knots"},
    {1026, "knot"}, {1171, "lead"}, {1027, "length"}, {1028, "lev"}, {1029, "count"},
    {1030, "locked"}, {1031, "magic"}, {1033, "meta"}, {1034, "name"}, {1035, "next"},
    {1036, "normal_chapter"}, {1037, "normal_frame"}, {1038, "normal_list"},
    {1039, "normal_table"}, {1040, "no"}, {1041, "page"}, {1042, "panes"}, {1043, "pane"},
    {1044, "para"}, {1045, "password"}, {1046, "hint"}, {1047, "source"}, {1048, "images"},
    {1049, "plain"}, {1050, "scroll"}, {1051, "preview"}, {1052, "print"},
    {1053, "properties"}, {1054, "prop"}, {1055, "relative"}, {1056, "run"},
    {1057, "saveReceipt"}, {1058, "endline"}, {1059, "selend"}, {1060, "selframe"},
    {1061, "selstart"}, {1062, "shorthand"}, {1063, "bounds"}, {1064, "marks"},
    {1065, "showPage"}, {1066, "rulers"}, {1067, "tbounds"}, {1068, "spelling"},
    {1069, "structure"}, {1070, "styles"}, {1071, "subver"}, {1072, "sys_ver"}, {1073, "text"},
    {1074, "type"}, {1075, "lumaret"}, {1076, "value"}, {1077, "ver"}, {1079, "view"},
    {1080, "window"}, {1081, "tabs"}, {1082, "word"}, {1083, "wrapl"}, {1084, "wrapr"},
    {1085, "write_ver"}, {1086, "zoomType"}, {1087, "zoom"},
};

// Registered in both tables: the tags of property elements.
const Key kPropertyKeys[] = {
    {1088, "after"}, {1089, "align"}, {1090, "levels"}, {1091, "autofit"}, {1092, "back"},
    {1093, "back_left"}, {1094, "back_top"}, {1097, "btcolor"}, {1095, "backup"},
    {1096, "balance"}, {1098, "before"}, {1100, "bold"}, {1099, "between"}, {1101, "bookmark"},
    {1102, "bline"}, {1103, "boff"}, {1104, "bthick"}, {1105, "btype"}, {1106, "bwidth"},
    {1107, "pagebot"}, {1108, "bottom"}, {1109, "caps"}, {1110, "cleft"}, {1111, "cright"},
    {1112, "chapstart"}, {1113, "check"}, {1114, "c1"}, {1115, "c2"}, {1116, "c3"},
    {1117, "c4"}, {1118, "c5"}, {1119, "c6"}, {1120, "c7"}, {1121, "c8"}, {1122, "c9"},
    {1123, "c10"}, {1124, "c11"}, {1125, "c12"}, {1126, "c13"}, {1127, "c14"}, {1128, "c15"},
    {1129, "c16"}, {1130, "c17"}, {1131, "c18"}, {1132, "c19"}, {1133, "c20"}, {1134, "c21"},
    {1135, "c22"}, {1136, "c23"}, {1137, "c24"}, {1138, "c25"}, {1139, "color"},
    {1140, "colline"}, {1141, "cols"}, {1143, "back_custom"}, {1142, "custom"},
    {1144, "deftab"}, {1145, "drop"}, {1146, "endch"}, {1147, "expand"}, {1213, "tile"},
    {1148, "fill"}, {1149, "big1"}, {1150, "format1"}, {1151, "indent1"}, {1153, "font"},
    {1152, "size"}, {1154, "foff"}, {1155, "fpush"}, {1156, "framesTB"}, {1157, "gutter"},
    {1158, "hoff"}, {1159, "hpush"}, {1160, "hdrtab"}, {1161, "height"}, {1162, "hidebmk"},
    {1164, "ignorem"}, {1165, "indent"}, {1167, "insideonly"}, {1168, "italic"},
    {1169, "keepnext"}, {1170, "keep"}, {1172, "indentl"}, {1173, "left"}, {1174, "multiple"},
    {1032, "mark"}, {1175, "mirrorh"}, {1176, "mirrorl"}, {1177, "mirrorp"},
    {1178, "hdrempty"}, {1179, "nolink"}, {1180, "nopreview"}, {1181, "nixprint"},
    {1182, "nospell"}, {1183, "nowrap"}, {1184, "nof"}, {1166, "incolor"}, {1186, "opacity"},
    {1187, "outline"}, {1163, "unleaded"}, {1188, "pageanchor"}, {1189, "pagenum"},
    {1190, "pagepos"}, {1191, "image"}, {1192, "prefix"}, {1193, "relsize"}, {1194, "res"},
    {1195, "indentr"}, {1196, "right"}, {1197, "scale"}, {1198, "shadow"}, {1199, "header1"},
    {1200, "strike"}, {1202, "stripecolor"}, {1201, "stripe"}, {1203, "style"}, {1204, "sub"},
    {1205, "suffix"}, {1206, "noback"}, {1207, "noconv"}, {1208, "noquotes"}, {1209, "tab"},
    {1210, "tabdel"}, {1211, "tb"}, {1212, "tight"}, {1214, "title"}, {1215, "titlerow"},
    {1216, "pagetop"}, {1217, "top"}, {1218, "underline"}, {1219, "widow"}, {1220, "width"},
    {1221, "wrap"}, {1222, "xbase"}, {1223, "xoff"}, {1224, "x"}, {1225, "ybase"}, {1226, "y"},
    {1227, "ypos"},
};

void _AddEncoderKey(BWXmlKeyTable &decoder, int32_t code, const QString &tag)
{
    BW_ASSERT(!g_keyEncoder.contains(code), "Duplicate keys");
    g_keyEncoder.insert(code, tag);
    decoder.insert(tag, code);
}

} // namespace

const QStringList *EnumAtomStringTableXml(int32_t propType, uint32_t atomId)
{
    for (const Enumeration &enumeration : kEnumerations) {
        if (enumeration.propType == propType && enumeration.atomId == atomId)
            return enumeration.values;
    }
    return nullptr;
}

int32_t EnumAtomValueForString(const QString &value, const QStringList &values)
{
    if (value.isEmpty())
        return 0;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (value.compare(values.at(i), Qt::CaseInsensitive) == 0)
            return int32_t(i);
    }
    BW_ASSERT_FAILED("Unknown tag value");
    return 0;
}

void CreateLumaretXmlDecoder()
{
    BW_ASSERT(!g_documentKeyDecoder.has_value(), "Already done");
    BWXmlKeyTable decoder;
    g_keyEncoder.clear();
    for (const Key &key : kDecoderKeys)
        decoder.insert(QString::fromLatin1(key.tag), key.code);
    for (const Key &key : kPropertyKeys)
        _AddEncoderKey(decoder, key.code, QString::fromLatin1(key.tag));
    g_documentKeyDecoder = decoder;
    BWXmlDecoder::setClassKeyDecoder(decoder);
}

int32_t LumxKeyForTag(const QString &tag)
{
    if (!g_documentKeyDecoder)
        return 0;
    return g_documentKeyDecoder->value(tag, 0);
}
