#pragma once
#include <QColor>
#include <QWidget>

// Round status indicator: a filled circle with a thin outline.
class TShape : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor brushColor READ brushColor WRITE setBrushColor)

  public:
    static constexpr int kDiameter = 25;

    explicit TShape(QWidget* parent = nullptr);

    QColor brushColor() const { return m_brush; }
    // Repaints only when the colour really changes: the supervision tick sets it 4 times a
    // second whether or not anything changed.
    void setBrushColor(const QColor& color);

    QSize sizeHint() const override { return {kDiameter, kDiameter}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor m_brush{192, 192, 192};
};
