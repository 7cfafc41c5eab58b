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
    // second whether or not anything changed. Returns whether it changed.
    bool setBrushColor(const QColor& color);
    // The state in words ("on", "off", "blinking") as the accessible description, since a
    // colour says nothing to a screen reader; a change is announced, a repeat is not.
    void setStateText(const QString& words);

    QSize sizeHint() const override { return {kDiameter, kDiameter}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor m_brush{192, 192, 192};
};
