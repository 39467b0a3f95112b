#include "knots/pictureObjects.h"

QString ObjectText(const LumaretObject *object)
{
    const auto *text = dynamic_cast<const LumaretText *>(object);
    return text ? text->text() : QString();
}

const LumaretImage *ObjectImage(const LumaretObject *object)
{
    return dynamic_cast<const LumaretImage *>(object);
}

LumaretObject *NewTextObject(const QString &text)
{
    return new LumaretText(text);
}
