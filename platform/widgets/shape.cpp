/*
 * Draws a status light of fixed size and passes on only real changes of colour or wording.
 */
#include "platform/widgets/shape.h"

#include <QPainter>

TShape::TShape(QWidget* parent) : QWidget(parent) {
    setFixedSize(kDiameter, kDiameter);
}

bool TShape::setBrushColor(const QColor& color) {
    if (color == m_brush) {
        return false;
    }
    m_brush = color;
    update();
    return true;
}

void TShape::setStateText(const QString& words) {
    if (words != accessibleDescription()) {
        setAccessibleDescription(words);
    }
}

void TShape::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(m_brush);
    // Inset by half the pen's width, so the outline covers 0 to 25 and is not cut off.
    p.drawEllipse(QRectF(0.5, 0.5, kDiameter - 1.0, kDiameter - 1.0));
}
