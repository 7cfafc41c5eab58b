#include "platform/widgets/application.h"
#include "platform/widgets/prompts.h"
#include "ui/main_window.h"

#include <QStringList>
#include <QTimer>

int main(int argc, char* argv[]) {
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QtPrompts prompts;
    Application app(argc, argv, prompts);

    AppState state;
    TForm1 Form1(state, prompts, QCoreApplication::applicationDirPath());
    Form1.show();

    // --screenshot FILE: grab the shown window into FILE and quit (used by scripts/screenshot).
    const QStringList args = QCoreApplication::arguments();
    const qsizetype shot = args.indexOf(QStringLiteral("--screenshot"));
    if (shot > 0 && shot + 1 < args.size()) {
        QTimer::singleShot(300, &Form1, [&Form1, file = args[shot + 1]] {
            QCoreApplication::exit(Form1.grab().save(file) ? 0 : 1);
        });
    }
    return app.exec();
}
