#pragma once
// Wheel turns delivered to a shown window as the window system delivers them.
#include <QCoreApplication>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

namespace testsupport {

// A turn of `notches` notches (negative: down the page) of a mouse wheel (angle only) or the same
// swipe on a touchpad (pixels as well, in a begin-update-end sequence) over `at`, a point of the
// top-level `window`. The event goes to the widget under the pointer, may give it focus by its
// focus policy, and goes on to the widget's parents while ignored, as the window system's do.
inline void TurnWheel(QWidget* window, QPoint at, bool touchpad, int notches) {
    const auto send = [&](QPoint pixels, QPoint angle, Qt::ScrollPhase phase) {
        QWheelEvent event(at, window->mapToGlobal(at), pixels, angle, Qt::NoButton, Qt::NoModifier,
                          phase, false);
        QSpontaneKeyEvent::setSpontaneous(&event);
        QCoreApplication::instance()->notify(window->windowHandle(), &event);
    };
    // A notch is 120 eighths of a degree; a touchpad reports 10 pixels for it.
    const QPoint angle(0, 120 * notches);
    if (!touchpad) {
        send(QPoint(), angle, Qt::NoScrollPhase);
        return;
    }
    send(QPoint(), QPoint(), Qt::ScrollBegin);
    send(QPoint(0, 10 * notches), angle, Qt::ScrollUpdate);
    send(QPoint(), QPoint(), Qt::ScrollEnd);
}

} // namespace testsupport
