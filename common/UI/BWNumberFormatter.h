#pragma once

#include <QString>
#include <QValidator>
#include <QVariant>

#include <optional>

// The standard number formatter of a field: reads and writes numbers in the
// validator's locale, with optional limits. Text is never refused while it is
// being typed (it may still become a number); a field accepts it when it parses.
class BWNumberFormatter : public QValidator
{
    Q_OBJECT

public:
    explicit BWNumberFormatter(QObject *parent = nullptr);

    // Limits of the values the field takes; none when unset.
    std::optional<double> minimum() const { return m_minimum; }
    void setMinimum(std::optional<double> minimum) { m_minimum = minimum; }
    std::optional<double> maximum() const { return m_maximum; }
    void setMaximum(std::optional<double> maximum) { m_maximum = maximum; }

    // The digits written after the decimal point: at least the minimum, at most
    // the maximum (defaults 0 and 3).
    int minimumFractionDigits() const { return m_minimumFractionDigits; }
    void setMinimumFractionDigits(int digits) { m_minimumFractionDigits = digits; }
    int maximumFractionDigits() const { return m_maximumFractionDigits; }
    void setMaximumFractionDigits(int digits) { m_maximumFractionDigits = digits; }

    // Reads the text into a number (a double); false with a description for the
    // user when it is no number or out of range.
    virtual bool getObjectValue(QVariant *object, const QString &string, QString *errorDescription) const;

    // The number as text; none for a value that is not a number.
    virtual std::optional<QString> stringForObjectValue(const QVariant &object) const;

    State validate(QString &input, int &pos) const override;

protected:
    // The limit-checking messages name the limits as this formatter writes them.
    QString standardString(double number) const;

private:
    std::optional<double> m_minimum;
    std::optional<double> m_maximum;
    int m_minimumFractionDigits = 0;
    int m_maximumFractionDigits = 3;
};
