// The floor the window's start-up is measured against: a Qt main window with nothing in it,
// built with the same flags as the program. An argument WIDTHxHEIGHT gives its size; a second
// argument puts that text in it, in the window's font, which is the floor of a window showing any
// text at all (the font database and one font loaded).
#include <QApplication>
#include <QFont>
#include <QLabel>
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
    if (argc > 2) {
        auto* caption = new QLabel(QString::fromLocal8Bit(argv[2]));
        QFont font = caption->font();
        font.setFamilies({QString::fromUtf8("微软雅黑"), QStringLiteral("WenQuanYi Micro Hei")});
        font.setPixelSize(16);
        caption->setFont(font);
        window.setCentralWidget(caption);
    }
    window.show();
    return app.exec();
}
