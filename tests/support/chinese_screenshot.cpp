// Makes the README's picture of the window in Chinese: a Read All of the simulated controller,
// a field changed, and the Compare dialog open beside it; saves the whole screen into argv[1].
// Run under a virtual X screen (scripts/screenshot --dialog).
#include "platform/widgets/spin_edit.h"
#include "sim/simulated_debugger.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/window_probe.h"
#include "ui/differences_dialog.h"
#include "ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolButton>

#include <chrono>
#include <cstdio>
#include <functional>

using namespace ui;

namespace {

// Runs events until `done` holds or the time is up.
bool WaitFor(const std::function<bool()>& done, int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return done();
}

} // namespace

int main(int argc, char* argv[]) {
    using namespace std::chrono_literals;
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: chinese_screenshot FILE.png\n", stderr);
        return 2;
    }
    QTemporaryDir dir;
    QFile language(dir.filePath("language.ini"));
    if (!dir.isValid() || !language.open(QIODevice::WriteOnly) ||
        language.write("[language]\r\nstyle=1\r\n") < 0) {
        std::fputs("chinese_screenshot: no folder\n", stderr);
        return 1;
    }
    language.close();
    sim::Options options;
    options.statusPeriod = 50ms;
    sim::SimulatedDebugger simulator(options);
    simulator.start();

    AppState state;
    ScriptedPrompts prompts;
    TForm1 form(state, prompts, dir.path());
    const QString device = QString::fromStdString(simulator.devicePath());
    form.setPortResolver([device](qint32) { return device; });
    form.show();
    form.findChild<QToolButton*>(QStringLiteral("Btn_Open"))->click();
    auto* read = form.findChild<QToolButton*>(QStringLiteral("Btn_Read"));
    const proto::LinkStatus& link = WindowProbe::session(form).status();
    if (!WaitFor([&] { return link.debuggerLinked && link.controllerOnline && read->isEnabled(); },
                 5000)) {
        std::fputs("chinese_screenshot: no link\n", stderr);
        return 1;
    }
    read->click();
    if (!WaitFor([&prompts] { return !prompts.calls.isEmpty(); }, 10000)) {
        std::fputs("chinese_screenshot: the read did not end\n", stderr);
        return 1;
    }
    auto* speed = form.findChild<TSpinEdit*>(QStringLiteral("SpinESpinEdit_6011_53"));
    speed->setValue(speed->Value() + 10);

    // Compare with the copy the read made, as the window's menu item would.
    const QStringList copies = QDir(dir.filePath("Temp")).entryList({"*.can"}, QDir::Files);
    if (copies.isEmpty()) {
        std::fputs("chinese_screenshot: the read made no copy\n", stderr);
        return 1;
    }
    prompts.fileNames = {dir.filePath("Temp/" + copies.first())};
    form.findChild<QAction*>(QStringLiteral("CompareWithFile1"))->trigger();
    auto* compare = form.findChild<DifferencesDialog*>();
    if (compare == nullptr) {
        std::fputs("chinese_screenshot: no Compare dialog\n", stderr);
        return 1;
    }
    compare->resize(560, 260);
    compare->move(form.geometry().right() - 600, form.geometry().top() + 140);
    WaitFor([] { return false; }, 500);
    const bool saved = form.screen()->grabWindow(0).save(QString::fromLocal8Bit(argv[1]));
    return saved ? 0 : 1;
}
