#pragma once
// A long test run in parts side by side: with EBIKESET_TEST_SHARD=K/N (K from 1, as ctest sets
// it for ebike_add_test's SHARDS), only every N-th test function from the K-th, in the order
// the class declares them; without it, every function, as QtTest's own main runs them.
#include <QMetaMethod>
#include <QStringList>
#include <QtTest>

namespace testsupport {

inline int ExecShard(QObject& test, int argc, char** argv) {
    QStringList args;
    for (int i = 0; i < argc; ++i) {
        args << QString::fromLocal8Bit(argv[i]);
    }
    const QByteArray shard = qgetenv("EBIKESET_TEST_SHARD");
    if (shard.isEmpty()) {
        return QTest::qExec(&test, args);
    }
    const QList<QByteArray> parts = shard.split('/');
    const int part = parts.value(0).toInt();
    const int count = parts.value(1).toInt();
    if (parts.size() != 2 || count < 1 || part < 1 || part > count) {
        qCritical("EBIKESET_TEST_SHARD=%s: K/N with 1 <= K <= N", shard.constData());
        return 2;
    }
    const QStringList fixture{"initTestCase", "cleanupTestCase", "init", "cleanup"};
    const QMetaObject& meta = *test.metaObject();
    QStringList functions;
    int place = 0;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        const QString name = QString::fromLatin1(method.name());
        if (method.methodType() == QMetaMethod::Slot && method.access() == QMetaMethod::Private &&
            method.parameterCount() == 0 && !name.endsWith(QLatin1String("_data")) &&
            !fixture.contains(name) && place++ % count == part - 1) {
            functions << name;
        }
    }
    // No function named would run them all.
    return functions.isEmpty() ? 0 : QTest::qExec(&test, args + functions);
}

} // namespace testsupport

// QTEST_MAIN and QTEST_GUILESS_MAIN, each running the shard of its test.
#define EBIKE_SHARDED_MAIN_WRAPPER(TestObject, ...)                                                \
    int main(int argc, char* argv[]) {                                                             \
        QTest::Internal::callInitMain<TestObject>();                                               \
        __VA_ARGS__                                                                                \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return testsupport::ExecShard(tc, argc, argv);                                             \
    }
#define EBIKE_SHARDED_MAIN(TestObject) EBIKE_SHARDED_MAIN_WRAPPER(TestObject, QTEST_MAIN_SETUP())
#define EBIKE_SHARDED_GUILESS_MAIN(TestObject)                                                     \
    EBIKE_SHARDED_MAIN_WRAPPER(TestObject, QTEST_QAPP_SETUP(QCoreApplication))
