#pragma once
// Runs a program under test with the preload library fault_shim, which makes one call of the
// system fail (see fault_shim.cpp). The test's CMake defines FAULT_SHIM_PATH, the library's path.
#include <QProcessEnvironment>
#include <QString>

namespace testsupport {

// The environment in which `call` fails with `error` on the descriptors `on` chooses ("file",
// "folder", "name:history.jsonl", a number, or empty for all).
inline QProcessEnvironment FaultEnvironment(const QString& call, const QString& on, int error) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(FAULT_SHIM_PATH));
    env.insert(QStringLiteral("FAULT_CALL"), call);
    env.insert(QStringLiteral("FAULT_ON"), on);
    env.insert(QStringLiteral("FAULT_ERRNO"), QString::number(error));
    // Under AddressSanitizer its runtime would insist on being loaded first.
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               (asan.isEmpty() ? QString() : asan + QLatin1Char(':')) +
                   QStringLiteral("verify_asan_link_order=0"));
    return env;
}

} // namespace testsupport
