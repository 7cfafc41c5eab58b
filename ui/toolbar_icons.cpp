#include "ui/toolbar_icons.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <functional>
#include <map>
#include <utility>

namespace ui {

namespace {

// `grid` above 32 leaves that much room to the right and below the picture, centred
// vertically: a tool-bar picture then keeps clear of its caption.
QImage Draw(int size, const std::function<void(QPainter&)>& paint, double grid) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / grid, size / grid); // every picture is drawn on a 32 x 32 grid
    p.translate(0, (grid - 32) / 2);
    paint(p);
    return image;
}

// A picture drawn at the size and in the mode first asked for, not at every size at start: the
// window shows one size of each tool-bar picture, most of them disabled.
class DrawnIcon final : public QIconEngine {
  public:
    DrawnIcon(std::function<void(QPainter&)> paint, double grid)
        : m_paint(std::move(paint)), m_grid(grid) {}

    QIconEngine* clone() const override { return new DrawnIcon(*this); }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = std::min(size.width(), size.height());
        return {side, side};
    }

    // The sizes a window manager is offered.
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        return {{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}};
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        const int side = actualSize(size, mode, state).width();
        if (side <= 0) {
            return {};
        }
        // Active looks as Normal; Disabled and Selected are made by the style, as for any icon.
        const bool plain = mode == QIcon::Normal || mode == QIcon::Active;
        QPixmap& cached = m_cache[{side, plain ? QIcon::Normal : mode}];
        if (cached.isNull()) {
            cached = QPixmap::fromImage(Draw(side, m_paint, m_grid));
            if (!plain) {
                QStyleOption option;
                option.palette = QGuiApplication::palette();
                cached = QApplication::style()->generatedIconPixmap(mode, cached, &option);
            }
        }
        return cached;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

  private:
    std::function<void(QPainter&)> m_paint;
    double m_grid;
    std::map<std::pair<int, QIcon::Mode>, QPixmap> m_cache;
};

QIcon Drawn(std::function<void(QPainter&)> paint, double grid = 32) {
    return QIcon(new DrawnIcon(std::move(paint), grid));
}

constexpr double kToolBarGrid = 37;

// A chip-shaped box with a vertical arrow: into the box for reading, out of it for writing.
void Transfer(QPainter& p, bool up, const QColor& arrow) {
    p.setPen(QPen(QColor(60, 60, 60), 1.5));
    p.setBrush(QColor(210, 220, 230));
    p.drawRoundedRect(QRectF(4, 18, 24, 11), 2, 2);
    p.setPen(QPen(QColor(60, 60, 60), 1.2));
    for (int x = 8; x <= 24; x += 4) {
        p.drawLine(QPointF(x, 29), QPointF(x, 31));
    }
    QPainterPath a;
    if (up) {
        a.moveTo(16, 2);
        a.lineTo(25, 11);
        a.lineTo(19.5, 11);
        a.lineTo(19.5, 20);
        a.lineTo(12.5, 20);
        a.lineTo(12.5, 11);
        a.lineTo(7, 11);
    } else {
        a.moveTo(16, 22);
        a.lineTo(25, 13);
        a.lineTo(19.5, 13);
        a.lineTo(19.5, 2);
        a.lineTo(12.5, 2);
        a.lineTo(12.5, 13);
        a.lineTo(7, 13);
    }
    a.closeSubpath();
    p.setPen(QPen(arrow.darker(140), 1.2));
    p.setBrush(arrow);
    p.drawPath(a);
}

} // namespace

QIcon OpenPortIcon() {
    return Drawn(
        [](QPainter& p) {
            // A plug on its cable, pins to the right.
            p.setPen(QPen(QColor(50, 50, 50), 3, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            QPainterPath cable;
            cable.moveTo(2, 30);
            cable.cubicTo(2, 20, 6, 16, 10, 16);
            p.drawPath(cable);
            p.setPen(QPen(QColor(120, 120, 120), 1));
            p.setBrush(QColor(215, 215, 215));
            p.drawRect(QRectF(22, 9, 9, 4));
            p.drawRect(QRectF(22, 19, 9, 4));
            p.setPen(QPen(QColor(25, 90, 40), 1.5));
            p.setBrush(QColor(60, 170, 80));
            p.drawRoundedRect(QRectF(8, 5, 15, 22), 4, 4);
        },
        kToolBarGrid);
}

QIcon ReadAllIcon() {
    return Drawn([](QPainter& p) { Transfer(p, false, QColor(40, 120, 220)); }, kToolBarGrid);
}

QIcon WriteAllIcon() {
    return Drawn([](QPainter& p) { Transfer(p, true, QColor(220, 110, 30)); }, kToolBarGrid);
}

namespace {

// A wheel with spokes and a lightning bolt over the hub.
void PaintWindowIcon(QPainter& p) {
    p.setPen(QPen(QColor(40, 40, 40), 3));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(16, 16), 13.5, 13.5);
    p.setPen(QPen(QColor(130, 130, 130), 1));
    for (int i = 0; i < 8; ++i) {
        p.save();
        p.translate(16, 16);
        p.rotate(i * 22.5);
        p.drawLine(QPointF(-12, 0), QPointF(12, 0));
        p.restore();
    }
    QPainterPath bolt;
    bolt.moveTo(18, 4);
    bolt.lineTo(9, 18);
    bolt.lineTo(15, 18);
    bolt.lineTo(13, 28);
    bolt.lineTo(23, 13);
    bolt.lineTo(17, 13);
    bolt.closeSubpath();
    p.setPen(QPen(QColor(150, 100, 0), 1));
    p.setBrush(QColor(255, 200, 0));
    p.drawPath(bolt);
}

} // namespace

QIcon WindowIcon() {
    return Drawn(PaintWindowIcon);
}

QImage WindowIconImage(int size) {
    return Draw(size, PaintWindowIcon, 32);
}

} // namespace ui
