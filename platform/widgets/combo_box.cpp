#include "platform/widgets/combo_box.h"

#include <QWheelEvent>

TComboBox::TComboBox(QWidget* parent) : QComboBox(parent) {
    // The wheel must not give the list focus: it would then change it on the way past.
    setFocusPolicy(Qt::StrongFocus);
}

void TComboBox::wheelEvent(QWheelEvent* event) {
    if (!hasFocus()) {
        event->ignore(); // on to the parent, which scrolls
        return;
    }
    const int before = currentIndex();
    QComboBox::wheelEvent(event);
    if (currentIndex() != before) {
        emit wheelChose();
    }
}
