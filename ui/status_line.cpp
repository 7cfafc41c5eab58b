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
    m_announcer = new platform::Announcer(*bar);
    retranslate();
}

void StatusLine::showText(QLabel* label, const QString& text) {
    if (text != label->text()) {
        label->setText(text);
        m_announcer->announce(text);
    }
}

void StatusLine::showPort(Text text) {
    m_port = std::move(text);
    showText(port, m_port());
}

void StatusLine::say(Text text) {
    m_message = std::move(text);
    showText(message, m_message());
}

void StatusLine::showChanges(int count, const QString& why) {
    if (count == m_changes) {
        return;
    }
    m_changes = count;
    showCount();
    // "0 fields changed" too: the count a screen reader heard last is no longer true.
    const QString said = tr("%n fields changed", nullptr, count);
    m_announcer->announce(why.isEmpty() ? said : tr("%1, %2").arg(why, said));
}

void StatusLine::showCount() {
    changes->setText(m_changes == 0 ? QString() : tr("%n fields changed", nullptr, m_changes));
}

void StatusLine::announce(const QString& text) {
    m_announcer->announce(text);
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
    showCount();
}

} // namespace ui
