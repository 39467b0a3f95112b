#include "bwMeasureControl.h"

#include "BWMeasureFormatter.h"

#include <QLineEdit>
#include <QMetaProperty>

measure measureValue(const QLineEdit *field)
{
    if (const auto *formatter = qobject_cast<const BWMeasureFormatter *>(field->validator())) {
        QVariant value;
        if (!formatter->getObjectValue(&value, field->text(), nullptr))
            return kNoMeasure;
        return value.value<measure>();
    }
    return measure(field->text().trimmed().toInt());
}

measure MeasureFromControl(const QWidget *control, int32_t step)
{
    measure m = kNoMeasure;
    if (const auto *field = qobject_cast<const QLineEdit *>(control)) {
        m = measureValue(field);
    } else {
        const QMetaProperty property = control->metaObject()->userProperty();
        const float points = property.isValid() ? property.read(control).toFloat() : 0.0f;
        m = MeasureFromPoints(points);
    }
    return RoundMeasure(m, step);
}
