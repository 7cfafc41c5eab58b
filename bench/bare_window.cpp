// The floor the window's start-up is measured against: a Qt main window with nothing in it,
// built with the same flags as the program. An argument WIDTHxHEIGHT gives its size.
#include <QApplication>
#include <QMainWindow>
#include <QStringList>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("bare"));
    if (argc > 1) {
        const QStringList size = QString::fromLocal8Bit(argv[1]).split(QLatin1Char('x'));
        window.resize(size.value(0).toInt(), size.value(1).toInt());
    }
    window.show();
    return app.exec();
}
