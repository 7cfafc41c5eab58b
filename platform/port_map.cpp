/*
 * Translates between port numbers and device paths by a fixed table, and merges the ports
 * configured in the INI file with the devices reported as present. The merge compares devices by
 * their resolved paths but lists the path as it was configured or reported. Configured entries are
 * added first, so they win over the table for both the name and the device.
 */
#include "platform/port_map.h"

#include "platform/ini_profile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <array>

namespace platform {

namespace {

// A run of kPortsPerRange port numbers starting at first. Runs must not overlap, since the lookup
// takes the first that fits.
struct Range {
    qint32 first;
    const char* prefix;
};
constexpr std::array<Range, 3> kTable{{{1, "/dev/ttyS"}, {33, "/dev/ttyUSB"}, {65, "/dev/ttyACM"}}};
constexpr qint32 kPortsPerRange = 32;

// Symlinks such as /dev/serial/by-id/... and the device they point to are the same port.
QString SameDeviceKey(const QString& device) {
    // The canonical path is empty when nothing exists at device; the given name then serves as the
    // key.
    const QString canonical = QFileInfo(device).canonicalFilePath();
    return canonical.isEmpty() ? device : canonical;
}

} // namespace

// Port 40 falls in the run from 33 to 64 and gives "/dev/ttyUSB7".
QString TableDevicePath(qint32 n) {
    for (const Range& r : kTable) {
        if (n >= r.first && n < r.first + kPortsPerRange) {
            return QLatin1String(r.prefix) + QString::number(n - r.first);
        }
    }
    return {};
}

qint32 TablePortNumber(const QString& device) {
    for (const Range& r : kTable) {
        const QString prefix = QLatin1String(r.prefix);
        if (!device.startsWith(prefix)) {
            continue;
        }
        const QString rest = device.mid(prefix.size());
        // Leading zeros are refused, so "/dev/ttyUSB07" has no number. Two digits at most still
        // allow 32 to 99, which the range check below turns into 0.
        static const QRegularExpression kNumber(QStringLiteral("^(0|[1-9][0-9]?)$"));
        if (!kNumber.match(rest).hasMatch()) {
            return 0;
        }
        const qint32 index = rest.toInt();
        return index < kPortsPerRange ? r.first + index : 0;
    }
    return 0;
}

QString StableDeviceName(const QString& device, const QString& byIdDir) {
    const QString key = SameDeviceKey(device);
    // QDir::System is needed because a link to a device node does not count as a regular file.
    // Sorting by name fixes which link is taken when several lead to the device.
    const QFileInfoList entries =
        QDir(byIdDir).entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink() && SameDeviceKey(entry.absoluteFilePath()) == key) {
            return entry.absoluteFilePath();
        }
    }
    return {};
}

QList<PortInfo> ListSerialPorts(const QString& iniPath, const QList<SerialDevice>& present) {
    QList<PortInfo> result;
    QStringList names;
    QStringList devices;
    const auto add = [&](qint32 n, const QString& device, const SerialDevice& known) {
        const QString name = PortName(n);
        const QString key = SameDeviceKey(device);
        // Either clash drops the port: with COM5=/dev/ttyUSB0 configured, that device is not
        // listed again as COM33.
        if (names.contains(name) || devices.contains(key)) {
            return;
        }
        names.append(name);
        devices.append(key);
        result.append({name, device, known.description, known.stableName});
    };
    const auto presentAs = [&](const QString& device) {
        const QString key = SameDeviceKey(device);
        for (const SerialDevice& d : present) {
            if (SameDeviceKey(d.device) == key) {
                return d;
            }
        }
        return SerialDevice{};
    };

    static const QRegularExpression kComKey(QStringLiteral("^COM(-?[0-9]+)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    for (const auto& [key, device] : ReadProfileSection(iniPath, QStringLiteral("Ports"))) {
        const auto m = kComKey.match(key);
        bool ok = false;
        // The name is later rebuilt from n, so "com05" is listed as COM5. A number too large for
        // an int leaves ok false and the entry is skipped.
        const qint32 n = m.hasMatch() ? m.captured(1).toInt(&ok) : 0;
        if (ok && !device.isEmpty() && QFileInfo::exists(device)) {
            add(n, device, presentAs(device));
        }
    }

    QList<SerialDevice> numbered;
    for (const SerialDevice& d : present) {
        if (TablePortNumber(d.device) > 0) {
            numbered.append(d);
        }
    }
    std::stable_sort(numbered.begin(), numbered.end(), [](const auto& a, const auto& b) {
        return TablePortNumber(a.device) < TablePortNumber(b.device);
    });
    for (const SerialDevice& d : numbered) {
        add(TablePortNumber(d.device), d.device, d);
    }
    return result;
}

} // namespace platform
