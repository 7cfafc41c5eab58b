#include "ui/status_line.h"

#include "link/frame.h"
#include "platform/widgets/announcer.h"
#include "platform/widgets/elided_label.h"

#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QStatusBar>

#include <algorithm>

namespace ui {

StatusLine::StatusLine(QMainWindow& window) {
    port = new QLabel(&window);
    message = new platform::ElidedLabel(&window);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    progress = new QProgressBar(&window);
    progress->setRange(0, proto::responsesPerRead);
    progress->setMaximumWidth(160);
    progress->hide();
    changes = new QLabel(&window);
    QStatusBar* bar = window.statusBar();
    bar->addWidget(port);
    bar->addWidget(progress);
    bar->addWidget(message, 1);
    bar->addPermanentWidget(changes);
    announcer = new platform::Announcer(*bar);
    retranslate();
}

void StatusLine::show(QLabel* label, const QString& text) {
    if (text != label->text()) {
        label->setText(text);
        announcer->announce(text);
    }
}

void StatusLine::showPort(Text text) {
    m_port = std::move(text);
    show(port, m_port());
}

void StatusLine::say(Text text) {
    m_message = std::move(text);
    show(message, m_message());
}

void StatusLine::showChanges(int count, const QString& why) {
    if (count == m_changes) {
        return;
    }
    m_changes = count;
    const QString text = tr("%n fields changed", nullptr, count);
    changes->setText(count == 0 ? QString() : text);
    announcer->announce(why.isEmpty() ? text : tr("%1, %2").arg(why, text));
}

void StatusLine::announce(const QString& text) {
    announcer->announce(text);
}

void StatusLine::startProgress() {
    progress->setValue(0);
    progress->show();
}

void StatusLine::setProgress(int responses) {
    progress->setValue(std::clamp(responses, 0, proto::responsesPerRead));
}

void StatusLine::endProgress() {
    progress->hide();
}

void StatusLine::retranslate() {
    // A label without an accessible name is heard as what it says, and each new text is
    // announced as a changed name; the description says which part of the line it is.
    port->setAccessibleDescription(tr("Port"));
    message->setAccessibleDescription(tr("Status"));
    progress->setAccessibleName(tr("Read progress"));
    changes->setAccessibleDescription(tr("Changes"));
    progress->setFormat(tr("%v of %1").arg(proto::responsesPerRead));
    if (m_port) {
        port->setText(m_port());
    }
    if (m_message) {
        message->setText(m_message());
    }
    changes->setText(m_changes == 0 ? QString() : tr("%n fields changed", nullptr, m_changes));
}

} // namespace ui
