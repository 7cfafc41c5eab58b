#include "ui/status_line.h"

#include "link/frame.h"
#include "platform/widgets/elided_label.h"

#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QStatusBar>

#include <algorithm>

StatusLine::StatusLine(QMainWindow& window) {
    port = new QLabel(&window);
    port->setAccessibleName(QStringLiteral("Port"));
    message = new ElidedLabel(&window);
    message->setAccessibleName(QStringLiteral("Status"));
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    progress = new QProgressBar(&window);
    progress->setAccessibleName(QStringLiteral("Read progress"));
    progress->setRange(0, proto::responsesPerRead);
    progress->setFormat(QStringLiteral("%v of %1").arg(proto::responsesPerRead));
    progress->setMaximumWidth(160);
    progress->hide();
    changes = new QLabel(&window);
    changes->setAccessibleName(QStringLiteral("Changes"));
    QStatusBar* bar = window.statusBar();
    bar->addWidget(port);
    bar->addWidget(progress);
    bar->addWidget(message, 1);
    bar->addPermanentWidget(changes);
}

void StatusLine::showPort(const QString& text) {
    port->setText(text);
}

void StatusLine::say(const QString& text) {
    message->setText(text);
}

void StatusLine::showChanges(int count) {
    changes->setText(count == 0 ? QString()
                                : QStringLiteral("%1 field%2 changed")
                                      .arg(count)
                                      .arg(count == 1 ? QString() : QStringLiteral("s")));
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
