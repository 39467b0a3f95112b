#include "html/htmlMarkers.h"

#include "lists/listMarker.h"

const std::array<HtmlMarkerInfo, 21> g_markerInfo = {{
    {"armenian", 0, 0},
    {"box", -1, 0x25A1},
    {"check", -1, 0x2713},
    {"circle", -1, 0x25CB},
    {"decimal-leading-zero", 0, 0},
    {"decimal", 0, 0},
    {"diamond", -1, 0x25C6},
    {"disc", -1, 0x2022},
    {"georgian", 0, 0},
    {"hyphen", -1, u'-'},
    {"lower-alpha", 4, 0},
    {"lower-hexadecimal", 9, 0},
    {"lower-latin", 4, 0},
    {"lower-roman", 2, 0},
    {"none", 0, 0},
    {"octal", 10, 0},
    {"square", -1, 0x25A0},
    {"upper-alpha", 3, 0},
    {"upper-hexadecimal", 9, 0},
    {"upper-latin", 3, 0},
    {"upper-roman", 1, 0},
}};

const char *ListStyleNameForFormat(int32_t numberFormat)
{
    if (numberFormat > 0) {
        for (const HtmlMarkerInfo &info : g_markerInfo) {
            if (info.numberFormat == numberFormat)
                return info.name;
        }
    }
    return "decimal";
}

const char *ListStyleNameForMarker(const ListMarker &marker)
{
    if (marker.markerType == kMarkerNumber)
        return ListStyleNameForFormat(marker.numberFormat);
    if (marker.markerType == kMarkerCheckbox)
        return "box";
    for (const HtmlMarkerInfo &info : g_markerInfo) {
        if (info.numberFormat < 0 && info.bullet == marker.prefix)
            return info.name;
    }
    return "disc";
}
