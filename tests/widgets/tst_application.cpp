#include "platform/widgets/application.h"
#include "platform/widgets/prompts.h"
#include "tests/support/scripted_prompts.h"

#include <QTest>

#include <stdexcept>

using platform::Application;

namespace {

class Throwing : public QObject {
  public:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) {
            throw std::runtime_error("Invalid file name");
        }
        return QObject::event(e);
    }
};

ScriptedPrompts* g_prompts = nullptr;

} // namespace

class TestApplication : public QObject {
    Q_OBJECT

  private slots:
    // An exception that escapes an event ends that event only; the box shows it and the loop
    // goes on delivering.
    void notifyCatchesAndShowsErrorBox() {
        Throwing target;
        QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
        QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
        QCoreApplication::processEvents();
        QCOMPARE(g_prompts->calls.size(), 2);
        QCOMPARE(g_prompts->calls[0].kind, ScriptedPrompts::Kind::Error);
        QCOMPARE(g_prompts->calls[0].text, QStringLiteral("Invalid file name."));
    }
};

int main(int argc, char** argv) {
    ScriptedPrompts prompts;
    g_prompts = &prompts;
    Application app(argc, argv, prompts);
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_application.moc"
