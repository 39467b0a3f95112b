#include "properties/formatKeys.h"

#include "bwLog.h"

const QString g_boldCharPropKey = QStringLiteral("bold");
const QString g_italicCharPropKey = QStringLiteral("italic");
const QString g_outlineCharPropKey = QStringLiteral("outline");
const QString g_shadowCharPropKey = QStringLiteral("shadow");
const QString g_strikeCharPropKey = QStringLiteral("strike");
const QString g_underlineCharPropKey = QStringLiteral("under");

namespace {

struct KeyAtom
{
    const char *key;
    int atomId;
};

// In registration order, grouped by the kind whose atoms they name.
const KeyAtom kFormatKeys[] = {
    // character
    {"c_back_color", 16}, {"bold", 3}, {"caps", 7}, {"clear", 20}, {"expand", 13},
    {"font", 11}, {"size", 12}, {"step", 19}, {"italic", 4}, {"nolink", 18}, {"outline", 8},
    {"shadow", 17}, {"plain", 2}, {"rel_size", 10}, {"strike", 9}, {"c_style", 1},
    {"color", 15}, {"subscript", 14}, {"under", 5}, {"no_leading", 21},
    // paragraph
    {"after", 21}, {"p_align", 3}, {"p_back_color", 30}, {"before", 20}, {"bottom", 7},
    {"drop_cap", 4}, {"big1", 10}, {"indent1", 17}, {"line1", 11}, {"header_tabs", 12},
    {"next", 9}, {"keep", 8}, {"indent_l", 18}, {"line_height", 22}, {"multiple", 37},
    {"no_spell", 34}, {"prefix", 15}, {"indent_r", 19}, {"p_style", 1}, {"suffix", 16},
    {"top", 6},
    // border of a paragraph, picture or table
    {"b_back_color", 30}, {"b_color", 29}, {"line", 26}, {"offset", 28}, {"inner", 36},
    {"thick", 35}, {"type", 25}, {"b_width", 27}, {"opacity", 31},
    // document
    {"d_bottom", 22}, {"def_tab", 1}, {"fit_draft", 6}, {"empty_headers", 18}, {"gutter", 2},
    {"d_left", 21}, {"backup", 13}, {"mirror_headers", 4}, {"mirror_layout", 5},
    {"nopreview", 26}, {"d_no_spell", 32}, {"nowrap", 19}, {"push_bottom", 25},
    {"push_top", 24}, {"d_right", 23}, {"doc_page", 3}, {"d_top", 20}, {"widow", 7},
    {"d_back_color", 27}, {"d_bartab_color", 11}, {"d_picture", 28}, {"tileback", 29},
    {"fillpage", 30}, {"scaling", 33}, {"noback", 10}, {"d_back_left", 16},
    {"d_back_top", 17}, {"d_back_custom", 15},
    // picture frame
    {"x_height", 2}, {"p_opacity", 3}, {"x_scale", 5}, {"scale_fit", 4}, {"x_align", 6},
    {"x_width", 1},
    // table
    {"t_after", 8}, {"u_align", 4}, {"apply", 56}, {"autosize", 34}, {"t_before", 6},
    {"cell_after", 12}, {"cell_before", 10}, {"t_color", 55}, {"cell_left", 11},
    {"cell_right", 13}, {"t_#columns", 5}, {"col_width", 16}, {"t_width", 15}, {"row1", 52},
    {"inside_only", 33}, {"t_keep", 3}, {"t_left", 7}, {"row_height", 14}, {"t_right", 9},
    {"#rows", 54}, {"stripe", 50}, {"s_color", 51}, {"t_style", 1}, {"title_row", 2},
    // chapter
    {"balance", 5}, {"space_betweeen", 12}, {"break", 2}, {"#columns", 9},
    {"column_lines", 10}, {"custom_cols", 11}, {"col_widths", 13}, {"footer_offset", 24},
    {"framesAffectTB", 33}, {"header_offset", 23}, {"mirror_pgn", 32}, {"page#", 8},
    {"page#format", 7}, {"page#pos", 6}, {"single", 27}, {"r_style", 1}, {"title_page", 3},
    // list
    {"flush", 3}, {"indent", 4}, {"l_format", 18}, {"l_prefix", 16}, {"markers", 5},
    {"l_suffix", 17}, {"l_type", 15}, {"showall", 2}, {"l_style", 1},
};

QHash<QString, int> BuildFormatKeyMap()
{
    QHash<QString, int> map;
    for (const KeyAtom &entry : kFormatKeys)
        _AddFormatKey(&map, QLatin1String(entry.key), entry.atomId);
    return map;
}

} // namespace

void _AddFormatKey(QHash<QString, int> *map, const QString &key, int atomId)
{
    BW_ASSERT(!map->contains(key), "Duplicate key");
    map->insert(key, atomId);
}

const QHash<QString, int> &FormatKeyMap()
{
    static const QHash<QString, int> map = BuildFormatKeyMap();
    return map;
}

int AtomIdForFormatKey(const QString &key)
{
    return FormatKeyMap().value(key, -1);
}
