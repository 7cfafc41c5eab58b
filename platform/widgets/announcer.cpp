#include "platform/widgets/announcer.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QTimer>
#include <QWidget>

namespace platform {

namespace {

const char* const kAnnouncement = "ebikesetAnnouncement";
// Long enough for a screen reader to have asked for the text.
constexpr int kKeepMs = 10000;
// What changes together is said together, and after the burst of events that showing many
// fields at once sends, which Orca drops announcements in.
constexpr int kGatherMs = 500;

QAccessibleInterface* AnnouncementFactory(const QString&, QObject* object) {
    if (object != nullptr && object->property(kAnnouncement).toBool()) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Notification);
    }
    return nullptr;
}

} // namespace

Announcer::Announcer(QWidget& host) : QObject(&host) {
    QAccessible::installFactory(AnnouncementFactory); // a factory installed again is ignored
}

void Announcer::announce(const QString& text) {
    if (text.isEmpty()) {
        return;
    }
    if (m_pending.isEmpty()) {
        QTimer::singleShot(kGatherMs, this, &Announcer::flush);
    }
    m_pending << text;
}

void Announcer::flush() {
    auto* note = new QWidget(static_cast<QWidget*>(parent()));
    note->setProperty(kAnnouncement, true);
    note->setAccessibleName(m_pending.join(QStringLiteral(". ")));
    m_pending.clear();
    note->setAttribute(Qt::WA_TransparentForMouseEvents);
    note->setFocusPolicy(Qt::NoFocus);
    note->setGeometry(0, 0, 1, 1);
    note->show();
    QTimer::singleShot(kKeepMs, note, &QObject::deleteLater);
}

} // namespace platform
