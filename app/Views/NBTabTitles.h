#pragma once

#include <QFont>
#include <QHash>
#include <QSizeF>
#include <QString>

#include <array>

// The names on a navigator's tabs as measured and as cut to fit, kept across
// frames: shaping a name is most of what drawing its tab costs, and a frame
// shows the names of the frame before. What is kept belongs to the font it was
// measured in; the navigator's two fonts (sections, pages) keep theirs side by
// side, and a third font takes the place of the one used longest ago.
class NBTabTitles
{
public:
    // The name's size in the font, as SizeOfTextInFont measures it.
    QSizeF size(const QString &name, const QFont &font);
    // The name in the font's screen metrics, cut with an ellipsis at its end to
    // the width, as QFontMetricsF::elidedText cuts it.
    QString shown(const QString &name, const QFont &font, double width);
    // Forgets every name (the list of tabs was made anew).
    void clear();

private:
    struct Title {
        QSizeF size;
        bool measured = false;
        double width = -1;  // what shown was cut to
        QString shown;
    };
    struct FontTitles {
        QFont font;
        QHash<QString, Title> titles;
        uint64_t lastUse = 0;
    };
    Title &title(const QString &name, const QFont &font);

    std::array<FontTitles, 2> m_fonts;
    uint64_t m_uses = 0;
};
