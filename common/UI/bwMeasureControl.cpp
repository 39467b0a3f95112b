#include "bwMeasureControl.h"

#include "BWMeasureFormatter.h"
#include "bwValueBoxing.h"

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

void setMeasureValue(QLineEdit *field, measure value)
{
    if (const auto *formatter = qobject_cast<const BWMeasureFormatter *>(field->validator())) {
        field->setText(formatter->stringForObjectValue(numberWithMeasure(value)).value_or(QString()));
        return;
    }
    field->setText(QString::number(value));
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
