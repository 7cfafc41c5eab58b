#pragma once
#include <QSpinBox>
#include <optional>

// Numeric field with the rules the window relies on:
// - equal minimum and maximum mean "no limits";
// - Value() reads the integer in the text clamped into the limits, or the minimum when the
//   text holds no integer, so a value typed beyond the range reads clamped before the field
//   is left;
// - setValue() clamps (unless there are no limits);
// - only digits, "+", "-" and the decimal separator can be typed, besides control keys other
//   than Enter; any other key, and a step of a read-only field, is refused with a beep;
// - the wheel steps the value only while the field has the keyboard focus: otherwise it
//   scrolls what holds the field, so scrolling a page past a field never edits it.
// The underlying QSpinBox always runs on a very wide range so that any integer can be typed;
// the limits are kept here and applied on reading, setting, stepping and leaving the field.
// QSpinBox::value() is the raw typed number; code of the window uses Value().
class TSpinEdit : public QSpinBox {
    Q_OBJECT
    Q_PROPERTY(int minValue READ MinValue WRITE setMinValue)
    Q_PROPERTY(int maxValue READ MaxValue WRITE setMaxValue)

  public:
    explicit TSpinEdit(QWidget* parent = nullptr);

    int MinValue() const { return m_min; }
    int MaxValue() const { return m_max; }
    bool hasLimits() const { return m_min != m_max; }
    void setLimits(int min, int max);
    void setMinValue(int min) { setLimits(min, m_max); }
    void setMaxValue(int max) { setLimits(m_min, max); }

    int Value() const;
    // The integer the text holds, in the digits of any script and the signs of the field's
    // locale or plain ASCII; nothing when the text holds no integer.
    std::optional<int> typedInteger() const;
    void setValue(int value);

    void stepBy(int steps) override;

    // The integer of a text in the digits of any script, the signs of the locale or ASCII.
    static std::optional<int> parseInteger(const QString& text, const QLocale& locale);

  signals:
    // A key or step the field does not take; the user hears a beep.
    void refused();

  protected:
    StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    QValidator::State validate(QString& input, int& pos) const override;
    int valueFromText(const QString& text) const override;

  private:
    int clamped(int value) const;
    void refuse();

    int m_min = 0;
    int m_max = 0;
};
