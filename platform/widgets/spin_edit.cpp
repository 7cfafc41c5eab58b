#include "platform/widgets/spin_edit.h"

#include <limits>

namespace {
// Wide enough for anything a user types, narrow enough that stepping cannot overflow.
constexpr int kWide = std::numeric_limits<int>::max() / 2;
} // namespace

TSpinEdit::TSpinEdit(QWidget* parent) : QSpinBox(parent) {
    QSpinBox::setRange(-kWide, kWide);
    QSpinBox::setValue(0);
    // Leaving the field brings a typed value into range.
    connect(this, &QAbstractSpinBox::editingFinished, this, [this] {
        if (HasLimits() || cleanText().trimmed().isEmpty()) {
            setValue(Value());
        }
    });
}

void TSpinEdit::setLimits(int min, int max) {
    m_min = min;
    m_max = max;
}

int TSpinEdit::clamped(int value) const {
    if (!HasLimits()) {
        return value;
    }
    if (value > m_max) {
        value = m_max;
    }
    if (value < m_min) {
        value = m_min;
    }
    return value;
}

std::optional<int> TSpinEdit::TypedInteger() const {
    const QString text = cleanText().trimmed();
    bool ok = false;
    int value = locale().toInt(text, &ok);
    if (ok) {
        return value;
    }
    // Digits of another script than the locale's; signs without their direction marks.
    QString plain;
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Format) {
            continue;
        }
        plain += c.isDigit() ? QChar(u'0' + c.digitValue()) : c == u'\u2212' ? QChar(u'-') : c;
    }
    value = plain.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

int TSpinEdit::Value() const {
    const auto typed = TypedInteger();
    return typed ? clamped(*typed) : m_min;
}

void TSpinEdit::setValue(int value) {
    QSpinBox::setValue(clamped(value));
}

void TSpinEdit::stepBy(int steps) {
    if (isReadOnly()) {
        return;
    }
    setValue(Value() + steps);
    selectAll();
}

QAbstractSpinBox::StepEnabled TSpinEdit::stepEnabled() const {
    if (isReadOnly()) {
        return StepNone;
    }
    if (!HasLimits()) {
        return StepUpEnabled | StepDownEnabled;
    }
    const int v = Value();
    StepEnabled e = StepNone;
    if (v < m_max) {
        e |= StepUpEnabled;
    }
    if (v > m_min) {
        e |= StepDownEnabled;
    }
    return e;
}
