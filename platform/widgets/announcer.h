#pragma once
#include <QObject>
#include <QStringList>

class QWidget;

namespace platform {

// Tells a screen reader of a change away from the focus (a status line, a light, a count): an
// invisible object of the notification role appears with the text, and Orca reads it out. Qt has
// no announcement of its own for AT-SPI. The texts of half a second make one announcement,
// and each announcement is an object of its own: a screen reader asks for the text after the
// event, when a reused object would already hold the next one.
class Announcer : public QObject {
  public:
    // The announcements appear in `host`, which must be shown, and which owns the announcer.
    explicit Announcer(QWidget& host);

    void announce(const QString& text);

  private:
    void flush();

    QStringList m_pending;
};

} // namespace platform
