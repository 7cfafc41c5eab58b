#pragma once
#include <QComboBox>

// Drop-down list that takes the wheel only while it has the keyboard focus: otherwise the
// wheel scrolls what holds the list, so scrolling a page past the list never changes it.
class TComboBox : public QComboBox {
    Q_OBJECT

  public:
    explicit TComboBox(QWidget* parent = nullptr);

  signals:
    // The wheel chose another item of the focused list; the list itself never opened.
    void wheelChose();

  protected:
    void wheelEvent(QWheelEvent* event) override;
};
