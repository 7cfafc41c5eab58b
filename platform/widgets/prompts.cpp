/*
 * Puts the program's questions and messages on screen as Qt dialogs. Each dialog lives on the
 * stack of its call, and exec() runs a nested event loop until the user answers, so the caller
 * waits while other events are still delivered. The message boxes with a lone OK share ShowBox,
 * and both file dialogs share RunFileDialog. A cancelled dialog comes back as an empty string, an
 * empty optional, false or the caller's own cancel index.
 */
#include "platform/widgets/prompts.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStringList>

namespace platform {

QString Prompts::errorBoxTitle() {
    return QStringLiteral("eBikeSet");
}

namespace {

void ShowBox(QWidget* owner, QMessageBox::Icon icon, const QString& text, const QString& title,
             const QString& informative = {}) {
    QMessageBox box(icon, title, text, QMessageBox::Ok, owner);
    box.setInformativeText(informative);
    // The label is found by the name Qt gives it internally; where there is none, the box keeps
    // its usual width.
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        // A reason with a command in it reads better on a few long lines than on many short ones.
        label->setMinimumWidth(label->fontMetrics().averageCharWidth() * 60);
    }
    box.exec();
}

// "desc|pattern|desc|pattern" -> "desc (pattern);;desc (pattern)"
QString QtFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Without a "|" there is no pair to build, so the text is handed on unchanged.
    if (parts.size() < 2) {
        return filter;
    }
    QStringList out;
    // Takes the parts in pairs: "A|*.a|B|*.b" gives "A (*.a);;B (*.b)". A last description without
    // a pattern is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        out << parts[i] + QStringLiteral(" (") + parts[i + 1] + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

QString RunFileDialog(QWidget* owner, const QString& filter, QFileDialog::AcceptMode mode,
                      const QString& folder, const QString& name = {}) {
    QFileDialog dialog(owner);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // The filter reads as its description alone: "controller settings *.can".
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilter(QtFilter(filter));
    dialog.setWindowModality(Qt::ApplicationModal);
    if (!folder.isEmpty()) {
        dialog.setDirectory(folder);
    }
    // Selected after the folder is set, so that the bare name is taken within that folder.
    if (!name.isEmpty()) {
        dialog.selectFile(name);
    }
    if (dialog.exec() != QDialog::Accepted) {
        return {};
    }
    return dialog.selectedFiles().value(0);
}

} // namespace

void QtPrompts::warning(QWidget* owner, const QString& text, const QString& title,
                        const QString& informative) {
    ShowBox(owner, QMessageBox::Warning, text, title, informative);
}

void QtPrompts::information(QWidget* owner, const QString& text, const QString& title) {
    ShowBox(owner, QMessageBox::Information, text, title);
}

bool QtPrompts::confirm(QWidget* owner, const QString& question, const QString& details) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), question,
                    QMessageBox::Yes | QMessageBox::No, owner);
    box.setDetailedText(details);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    // Centred on the screen rather than on its owner; a position set before showing is kept.
    const QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        // The box needs its size before it can be centred. On an available area of 1920 by 1080 at
        // the origin the centre is (959, 539); a box of 400 by 200 has its own centre at (199,
        // 99), so it moves to (760, 440).
        box.adjustSize();
        box.move(screen->availableGeometry().center() - box.rect().center());
    }
    return box.exec() == QMessageBox::Yes;
}

QString QtPrompts::saveFileName(QWidget* owner, const QString& filter, const QString& proposed) {
    // A bare file name resolves against the current directory. An empty proposal passes no folder
    // at all, which leaves the choice to the dialog.
    const QFileInfo path(proposed);
    return proposed.isEmpty() ? RunFileDialog(owner, filter, QFileDialog::AcceptSave, {})
                              : RunFileDialog(owner, filter, QFileDialog::AcceptSave,
                                              path.absolutePath(), path.fileName());
}

QString QtPrompts::openFileName(QWidget* owner, const QString& filter, const QString& folder) {
    return RunFileDialog(owner, filter, QFileDialog::AcceptOpen, folder);
}

int QtPrompts::choose(QWidget* owner, const QString& question, const QString& title,
                      const QStringList& buttons, int cancel) {
    QMessageBox box(QMessageBox::Question, title, question, QMessageBox::NoButton, owner);
    QList<QAbstractButton*> added;
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        // The cancel test comes first, so a cancel index of 0 makes the first button the rejecting
        // one. With three buttons and cancel 2 the roles are accept, destructive, reject. Qt may
        // arrange the buttons by role, so their order on screen can differ from the list.
        added.append(box.addButton(buttons[i], i == cancel ? QMessageBox::RejectRole
                                               : i == 0    ? QMessageBox::AcceptRole
                                                           : QMessageBox::DestructiveRole));
    }
    // value() gives null for an index outside the list, so an empty list or a cancel of -1 reads
    // nothing out of bounds.
    box.setDefaultButton(qobject_cast<QPushButton*>(added.value(0)));
    box.setEscapeButton(added.value(cancel));
    box.exec();
    // Looked up by pointer, which gives the index in the caller's list wherever the button was
    // placed. No clicked button gives -1, answered as cancel.
    const qsizetype chosen = added.indexOf(box.clickedButton());
    return chosen < 0 ? cancel : int(chosen);
}

std::optional<QString> QtPrompts::text(QWidget* owner, const QString& label, const QString& title,
                                       const QString& proposed) {
    bool ok = false;
    const QString typed =
        QInputDialog::getText(owner, title, label, QLineEdit::Normal, proposed, &ok);
    // The flag tells an empty line confirmed with OK from a cancelled dialog, which also returns
    // an empty string.
    return ok ? std::optional<QString>(typed) : std::nullopt;
}

std::optional<QStringList> QtPrompts::fields(QWidget* owner, const QString& title,
                                             const QStringList& labels, const QStringList& values) {
    QDialog dialog(owner);
    dialog.setWindowTitle(title);
    auto* form = new QFormLayout(&dialog);
    QList<QLineEdit*> edits;
    for (qsizetype i = 0; i < labels.size(); ++i) {
        // Missing values start their line empty, and values beyond the last label are ignored.
        auto* edit = new QLineEdit(values.value(i), &dialog);
        edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * 40);
        // The label's text names the line for a screen reader too.
        form->addRow(labels[i], edit);
        edits << edit;
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    QStringList typed;
    // The result has one entry per label, in label order, including lines left empty. It is copied
    // out here because the edits are destroyed with the dialog.
    for (const QLineEdit* edit : edits) {
        typed << edit->text();
    }
    return typed;
}

void QtPrompts::errorBox(QWidget* owner, const QString& message) {
    ShowBox(owner, QMessageBox::Critical, errorBoxText(message), errorBoxTitle());
}

} // namespace platform
