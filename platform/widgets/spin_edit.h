#pragma once
#include <QSpinBox>
#include <optional>

// Numeric field with the rules the window relies on:
// - equal minimum and maximum mean "no limits";
// - Value() reads the integer in the text clamped into the limits, or the minimum when the
//   text holds no integer, so a value typed beyond the range reads clamped before the field
//   is left;
// - setValue() clamps (unless there are no limits).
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
    bool HasLimits() const { return m_min != m_max; }
    void setLimits(int min, int max);
    void setMinValue(int min) { setLimits(min, m_max); }
    void setMaxValue(int max) { setLimits(m_min, max); }

    int Value() const;
    // The integer the text holds, in the digits of any script and the signs of the field's
    // locale or plain ASCII; nothing when the text holds no integer.
    std::optional<int> TypedInteger() const;
    void setValue(int value);

    void stepBy(int steps) override;

  protected:
    StepEnabled stepEnabled() const override;

  private:
    int clamped(int value) const;

    int m_min = 0;
    int m_max = 0;
};
