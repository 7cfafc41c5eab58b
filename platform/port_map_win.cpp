/*
 * Forms device paths directly from the port number, and lists ports by walking the values of one
 * registry key, giving an empty list when the key cannot be opened.
 */
#include "platform/port_map.h"

#include <windows.h>

namespace platform {

QString PortDevicePath(qint32 n, const QString& /*iniPath*/) {
    return QStringLiteral("//./") + PortName(n);
}

QList<PortInfo> ListSerialPorts(const QString& /*iniPath*/) {
    QList<PortInfo> result;
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"hardware\\devicemap\\SerialComm", 0, KEY_READ,
                        &key) != ERROR_SUCCESS) {
        return result;
    }
    // Neither sorted nor freed of duplicates: the registry's order is the list's order.
    for (DWORD index = 0;; ++index) {
        wchar_t valueName[256];
        DWORD nameLength = sizeof valueName / sizeof valueName[0];
        wchar_t data[256];
        // Room for one character is held back, because registry text may be stored without a
        // terminator and one is added below.
        DWORD dataSize = sizeof data - sizeof(wchar_t);
        DWORD type = 0;
        const LONG rc = ::RegEnumValueW(key, index, valueName, &nameLength, nullptr, &type,
                                        reinterpret_cast<LPBYTE>(data), &dataSize);
        if (rc == ERROR_NO_MORE_ITEMS) {
            break;
        }
        // A value that is not plain text or does not fit the buffers is passed over, and the walk
        // goes on with the next index.
        if (rc != ERROR_SUCCESS || type != REG_SZ) {
            continue;
        }
        data[dataSize / sizeof(wchar_t)] = L'\0';
        const QString port = QString::fromWCharArray(data);
        // The data is the port name, and the registry value's own name serves as the description.
        result.append({port, QStringLiteral("//./") + port,
                       QString::fromWCharArray(valueName, int(nameLength))});
    }
    ::RegCloseKey(key);
    return result;
}

} // namespace platform
