/*
 * Converts a colour value to its brace-delimited storage text and back, and to the text shown in
 * menus. The storage writer and reader share the ", " separator and the field order, so a change
 * to one needs the same change in the other. The menu text goes one way: nothing here reads it
 * back.
 */
#include "bwKolorString.h"

#include "bwLeadingInteger.h"

#include <QList>

QString NewKolorString(Kolor kolor)
{
    if (kolor.alphaPercent == 100)
        return QString::asprintf("{%d, %d, %d}", kolor.red, kolor.green, kolor.blue);
    return QString::asprintf("{%d, %d, %d, %d}", kolor.red, kolor.green, kolor.blue, kolor.alphaPercent);
}

Kolor KolorFromString(const QString &text)
{
    // "{1, 2, 3}" is the shortest text with three digits and has 9 characters; the test also keeps
    // the length passed to sliced from going negative.
    if (text.size() < 9)
        return kNoKolor;
    // The outer characters are dropped whatever they are.
    const QList<QStringView> fields = QStringView(text).sliced(1, text.size() - 2).split(u", ");
    if (fields.size() < 3)
        return kNoKolor;
    const auto byteOf = [&](qsizetype field) {
        // The cast wraps rather than caps: a field of 300 gives 44.
        return static_cast<uint8_t>(LeadingInteger(fields[field]));
    };
    return Kolor(byteOf(0), byteOf(1), byteOf(2), fields.size() == 3 ? 100 : byteOf(3));
}

QString ColorDisplayString(Kolor kolor, int style)
{
    QString display;
    switch (KolorIsValid(kolor) ? style : 0) {
    case 1:
        display = QString::asprintf("(%d, %d, %d)", kolor.red, kolor.green, kolor.blue);
        break;
    case 2:
        display = QString::asprintf("(%0.02f, %0.02f, %0.02f)", kolor.red / 255.0, kolor.green / 255.0,
                                    kolor.blue / 255.0);
        break;
    case 3:
        display = QString::asprintf("#%02X%02X%02X", kolor.red, kolor.green, kolor.blue);
        break;
    default:
        return QString(QChar(0x2014));
    }
    if (kolor.alphaPercent != 100)
        display += QString::asprintf("  %d%%", kolor.alphaPercent);
    return display;
}
