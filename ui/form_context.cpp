#include "ui/form_context.h"

#include "platform/widgets/prompts.h"
#include "ui/language.h"
#include "ui/status_line.h"

#include <QApplication>
#include <QMainWindow>
#include <QScopeGuard>
#include <QStringList>

#include <algorithm>

using namespace ui;

FormContext::FormContext(QMainWindow& owner, Ui::TForm1& form, platform::Prompts& boxes,
                         AppState& shared, proto::Session& link, StatusLine& bar,
                         const QString& programDir)
    : window(owner), ui(form), prompts(boxes), state(shared), session(link), status(bar),
      files(platform::UserFileLocations(programDir)), exeDir(files.settingsDir) {}

void FormContext::warn(const QString& text) const {
    prompts.warning(&window, text, MessageText(Message::WarningTitle, state.languageFlag));
}

void FormContext::forgetController() {
    controller.reset();
    changedToday.reset();
}

void FormContext::startRead() {
    reading = true;
    status.startProgress();
}

void FormContext::endRead() {
    reading = false;
    status.endProgress();
}

bool FormContext::allBlocksFilled() const {
    return std::all_of(state.blockFilled.begin(), state.blockFilled.end(),
                       [](bool filled) { return filled; });
}

// Writing blocks that never held the controller's bytes would wipe its configuration with zeros
// (voltages, currents, motor data), or send another controller's.
bool FormContext::writtenBlocksFilled() const {
    return std::all_of(
        settings::WritableBlocks.begin(), settings::WritableBlocks.end(), [this](const auto& b) {
            return state
                .blockFilled[static_cast<std::size_t>(settings::BlockIndexForObject(b.objectId))];
        });
}

FormContext::Unwritten FormContext::askOverUnwrittenChanges(bool offerWrite) {
    const int changed = status.changeCount();
    if (changed == 0) {
        return Unwritten::GoOn;
    }
    QStringList buttons;
    if (offerWrite) {
        buttons << tr("Write All");
    }
    buttons << tr("Discard") << tr("Cancel");
    const int answer = prompts.choose(
        &window,
        tr("%n fields changed are not written to the controller yet; Discard loses the changes.",
           nullptr, changed),
        tr("Unwritten changes"), buttons, int(buttons.size()) - 1);
    if (answer == int(buttons.size()) - 1) {
        return Unwritten::Stay;
    }
    return offerWrite && answer == 0 ? Unwritten::WriteFirst : Unwritten::GoOn;
}

void FormContext::showValues(const std::function<void()>& show) {
    {
        m_showingValues = true;
        const auto shown = qScopeGuard([this] { m_showingValues = false; });
        show();
    }
    markChanges();
}

void FormContext::markChanges() {
    if (m_showingValues) {
        return;
    }
    // The field being changed is named when its mark comes or goes, as its tint shows it.
    QWidget* focused = QApplication::focusWidget();
    const bool wasMarked = m_marks.marked(focused);
    const int changes = m_marks.update(window, session.image(), state.blockFilled);
    if (changes > 0) {
        changedToday.reset();
    }
    QString why;
    if (m_marks.marked(focused) != wasMarked) {
        why = wasMarked ? tr("%1 as the controller has it").arg(focused->accessibleName())
                        : tr("%1 changed, not written yet").arg(focused->accessibleName());
    }
    status.showChanges(changes, why);
}
