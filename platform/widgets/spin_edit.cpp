/*
 * Runs an integer spin box over a range far wider than its limits and applies the limits itself.
 * The text in the field is what counts: parseInteger reads it for validation, for the base class's
 * number and for Value(), which clamps it. Stepping writes the clamped result back through
 * setValue, and leaving the field may do so too. Keys are sifted before the base class sees them.
 */
#include "platform/widgets/spin_edit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWheelEvent>

#include <limits>

namespace {
// Wide enough for anything a user types, narrow enough that stepping cannot overflow.
constexpr int kWide = std::numeric_limits<int>::max() / 2;
} // namespace

TSpinEdit::TSpinEdit(QWidget* parent) : QSpinBox(parent) {
    QSpinBox::setRange(-kWide, kWide);
    QSpinBox::setValue(0);
    // The wheel must not give the field focus: it would then edit it on the way past.
    setFocusPolicy(Qt::StrongFocus);
    // Leaving the field brings a typed value into range.
    connect(this, &QAbstractSpinBox::editingFinished, this, [this] {
        // With limits 1 to 10 a typed 25 becomes 10 here. Without limits only an emptied field is
        // rewritten, to m_min.
        if (hasLimits() || cleanText().trimmed().isEmpty()) {
            setValue(Value());
        }
    });
}

void TSpinEdit::setLimits(int min, int max) {
    m_min = min;
    m_max = max;
}

int TSpinEdit::clamped(int value) const {
    if (!hasLimits()) {
        return value;
    }
    // The lower limit is applied last and wins when the two are crossed: after setMinValue(10) on
    // fresh limits of 0 and 0, every value reads as 10 until the maximum is set.
    if (value > m_max) {
        value = m_max;
    }
    if (value < m_min) {
        value = m_min;
    }
    return value;
}

std::optional<int> TSpinEdit::parseInteger(const QString& text, const QLocale& locale) {
    const QString trimmed = text.trimmed();
    bool ok = false;
    int value = locale.toInt(trimmed, &ok);
    if (ok) {
        return value;
    }
    // Digits of another script than the locale's; signs without their direction marks.
    QString plain;
    for (const QChar c : trimmed) {
        if (c.category() == QChar::Other_Format) {
            continue;
        }
        // Arabic-Indic three and five become "35". A decimal separator is copied as it is and
        // makes toInt fail, as does a number too big for int.
        plain += c.isDigit() ? QChar(u'0' + c.digitValue()) : c == u'\u2212' ? QChar(u'-') : c;
    }
    value = plain.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

std::optional<int> TSpinEdit::typedInteger() const {
    return parseInteger(cleanText(), locale());
}

int TSpinEdit::Value() const {
    const auto typed = typedInteger();
    return typed ? clamped(*typed) : m_min;
}

void TSpinEdit::setValue(int value) {
    // The base setValue is not virtual, so a call through a QSpinBox pointer skips this clamping.
    QSpinBox::setValue(clamped(value));
}

void TSpinEdit::refuse() {
    QApplication::beep();
    emit refused();
}

void TSpinEdit::stepBy(int steps) {
    if (isReadOnly()) {
        refuse();
        return;
    }
    // Starts from the clamped value: with limits 1 to 10 and 25 typed, one step down gives 9.
    setValue(Value() + steps);
    selectAll();
}

QAbstractSpinBox::StepEnabled TSpinEdit::stepEnabled() const {
    if (isReadOnly()) {
        return StepNone;
    }
    // Equal limits would fail the comparisons below and block steps that are allowed.
    if (!hasLimits()) {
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

void TSpinEdit::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const bool step = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp ||
                      key == Qt::Key_PageDown;
    // Enter stops here because the base class would take it as the end of editing.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || (step && isReadOnly())) {
        refuse();
        return;
    }
    const QString text = event->text();
    const bool typed = !text.isEmpty() && text.at(0).isPrint() &&
                       !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (typed) {
        const QString separator = locale().decimalPoint();
        for (const QChar c : text) {
            if (!c.isDigit() && c != u'+' && c != u'-' && !separator.contains(c)) {
                refuse();
                return;
            }
        }
    }
    QSpinBox::keyPressEvent(event);
}

void TSpinEdit::wheelEvent(QWheelEvent* event) {
    if (!hasFocus()) {
        event->ignore(); // on to the parent, which scrolls
        return;
    }
    QSpinBox::wheelEvent(event);
}

QValidator::State TSpinEdit::validate(QString& input, int&) const {
    // The limits are not checked here, so a number outside them can stand while it is being typed.
    if (parseInteger(input, locale())) {
        return QValidator::Acceptable;
    }
    // Whatever is made of the keys the field takes stays; reading it follows the rules above.
    const QString separator = locale().decimalPoint();
    // Empty input passes the loop and is Intermediate, which lets the field be cleared.
    for (const QChar c : input) {
        if (!c.isDigit() && c != u'+' && c != u'-' && c != u'\u2212' && !separator.contains(c) &&
            !c.isSpace() && c.category() != QChar::Other_Format) {
            return QValidator::Invalid;
        }
    }
    return QValidator::Intermediate;
}

int TSpinEdit::valueFromText(const QString& text) const {
    // A lone "-" counts as 0 here, whereas Value() falls back to the minimum.
    return parseInteger(text, locale()).value_or(0);
}
