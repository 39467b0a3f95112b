#pragma once

#include "bwMeasureParse.h"

#include <QString>
#include <QValidator>
#include <QVariant>

#include <optional>

// The formatter of fields that show and take lengths (or plain numbers and
// percentages, when scalar): values are measures, text has an optional unit word.
class BWMeasureFormatter : public QValidator
{
    Q_OBJECT
    Q_PROPERTY(int minimum READ minimum WRITE setMinimum)
    Q_PROPERTY(int maximum READ maximum WRITE setMaximum)
    Q_PROPERTY(int preferredUnit READ preferredUnit WRITE setPreferredUnit)
    Q_PROPERTY(bool scalar READ scalar WRITE setScalar)
    Q_PROPERTY(bool showUnits READ showUnits WRITE setShowUnits)

public:
    explicit BWMeasureFormatter(QObject *parent = nullptr);

    measure minimum() const { return m_settings.minimum; }
    void setMinimum(measure minimum) { m_settings.minimum = minimum; }
    measure maximum() const { return m_settings.maximum; }
    void setMaximum(measure maximum) { m_settings.maximum = maximum; }
    int32_t preferredUnit() const { return m_settings.preferredUnit; }
    void setPreferredUnit(int32_t unit) { m_settings.preferredUnit = unit; }
    bool scalar() const { return m_settings.scalar; }
    void setScalar(bool scalar) { m_settings.scalar = scalar; }
    bool showUnits() const { return m_settings.showUnits; }
    void setShowUnits(bool showUnits) { m_settings.showUnits = showUnits; }

    // Parses the text (ParseMeasure) into a number holding the measure; sets
    // g_parsedDistanceUnit for the rounding that follows.
    bool getObjectValue(QVariant *object, const QString &string, QString *errorDescription) const;

    // A number's value (its low 32 bits) written in the preferred unit; none for
    // a value that is no number.
    std::optional<QString> stringForObjectValue(const QVariant &object) const;

    // The limits written as the field writes its values.
    QString minimumString() const;
    QString maximumString() const;

    // Checks the text without disturbing g_parsedDistanceUnit (a field validates
    // at every keystroke, long before anything is rounded).
    State validate(QString &input, int &pos) const override;

private:
    MeasureFieldSettings m_settings;
};
