/*
 * Finds out why an open failed by testing the device afresh: no name, nothing at the path, not a
 * character device, no access, and only then the reported error. The order matters, because each
 * message relies on the earlier causes being ruled out. Refused access goes to PermissionDenied,
 * which compares the device's owner, group and mode with the user's identity and groups to choose
 * a remedy. When none of this fits, the system's own text is passed on.
 */
#include "platform/port_open_failure.h"

#include <QFile>
#include <algorithm>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// Only the choice between the last two remedies in PermissionDenied depends on this; the messages
// spell the name out themselves.
const QString kAdapterGroup = QStringLiteral("dialout");

// A group without a database entry is shown by its number.
QString GroupName(gid_t gid) {
    const group* g = ::getgrgid(gid);
    return g != nullptr ? QString::fromLocal8Bit(g->gr_name) : QString::number(gid);
}

// Whether this process has the group now.
bool InSession(gid_t gid) {
    // The list from getgroups need not contain the effective group, so that one is tested
    // separately.
    if (::getegid() == gid) {
        return true;
    }
    // The call with size 0 only asks for the count. Here and below, max turns the -1 of a failed
    // call into an empty range to search.
    std::vector<gid_t> groups(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)));
    const int n = ::getgroups(static_cast<int>(groups.size()), groups.data());
    return std::find(groups.begin(), groups.begin() + std::max(n, 0), gid) !=
           groups.begin() + std::max(n, 0);
}

// Whether the user is a member by the group database, which a new login would give them.
bool InDatabase(gid_t gid) {
    const passwd* pw = ::getpwuid(::geteuid());
    if (pw == nullptr) {
        return false;
    }
    int n = 64;
    std::vector<gid_t> groups(static_cast<std::size_t>(n));
    // If 64 places are too few, the call fails and leaves the needed count in n, so the second
    // attempt has room. After a success n is the number of groups found, which bounds the search
    // below.
    if (::getgrouplist(pw->pw_name, pw->pw_gid, groups.data(), &n) < 0) {
        groups.resize(static_cast<std::size_t>(n));
        if (::getgrouplist(pw->pw_name, pw->pw_gid, groups.data(), &n) < 0) {
            return false;
        }
    }
    return std::find(groups.begin(), groups.begin() + n, gid) != groups.begin() + n;
}

// Serves as the remedy both when the port has no device and when its device is gone.
QString Missing(const QStringList& present) {
    return present.isEmpty()
               ? PortOpenFailure::tr(
                     "No serial device is present: plug the adapter in, then choose "
                     "its port.")
               : PortOpenFailure::tr("Serial devices present: %1.").arg(present.join(u", "));
}

QString UserName(uid_t uid) {
    const passwd* pw = ::getpwuid(uid);
    return pw != nullptr ? QString::fromLocal8Bit(pw->pw_name) : QString::number(uid);
}

// Expects info to be the stat result of a device that access has just refused. The owner is
// handled first because the system applies only the owner's bits to the owner, even where the
// group's bits would allow more.
PortOpenFailure PermissionDenied(const QString& device, const struct stat& info) {
    const QString group = GroupName(info.st_gid);
    if (info.st_uid == ::geteuid()) {
        return {PortOpenFailure::tr(
                    "Permission denied: %1 is yours, but its permissions do not let you "
                    "read and write it.")
                    .arg(device),
                PortOpenFailure::tr("Give yourself access with \"chmod u+rw %1\".").arg(device)};
    }
    // A port is opened for reading and writing, so the group needs both bits. Group 0 also takes
    // this branch whatever its bits, so joining it is never suggested.
    const bool groupMayUse = (info.st_mode & S_IRGRP) != 0 && (info.st_mode & S_IWGRP) != 0;
    if (!groupMayUse || info.st_gid == 0) {
        return {
            (groupMayUse ? PortOpenFailure::tr("Permission denied: %1 belongs to user \"%2\" and "
                                               "group \"%3\".")
                         : PortOpenFailure::tr("Permission denied: %1 belongs to user \"%2\", and "
                                               "only that user may use it (group \"%3\" may not)."))
                .arg(device, UserName(info.st_uid), group),
            PortOpenFailure::tr("Serial adapters belong to group \"dialout\"; this device is not "
                                "one of them. Choose the adapter's device (ls -l "
                                "/dev/serial/by-id/), or ask the administrator for access.")};
    }
    // The group may use the device and the process is in it, so the refusal may come from
    // something the mode does not show, such as an access list.
    if (InSession(info.st_gid)) {
        return {PortOpenFailure::tr("Permission denied: %1 belongs to group \"%2\", but the system "
                                    "refuses access.")
                    .arg(device, group),
                PortOpenFailure::tr("Ask the administrator for access.")};
    }
    // Must follow the InSession test: the database also names groups the process already has, and
    // a new login would not help with those.
    if (InDatabase(info.st_gid)) {
        return {
            PortOpenFailure::tr("Permission denied: %1 belongs to group \"%2\"; you were added to "
                                "the group after you logged in.")
                .arg(device, group),
            PortOpenFailure::tr("Log out and log in again.")};
    }
    // Both remedies give the same command; they differ in whether the device's group is the usual
    // one for adapters.
    return {PortOpenFailure::tr("Permission denied: %1 belongs to group \"%2\", and you are not a "
                                "member of it.")
                .arg(device, group),
            group == kAdapterGroup
                ? PortOpenFailure::tr("Serial adapters belong to group \"dialout\": add yourself "
                                      "with \"sudo usermod -aG %1 $USER\", then log out and log "
                                      "in again.")
                      .arg(group)
                : PortOpenFailure::tr("Serial adapters belong to group \"dialout\"; for this "
                                      "device, add yourself with \"sudo usermod -aG %1 $USER\", "
                                      "then log out and log in again.")
                      .arg(group)};
}

} // namespace

PortOpenFailure ExplainPortOpenFailure(const QString& device, QSerialPort::SerialPortError error,
                                       const QString& systemText, const QStringList& present) {
    if (device.isEmpty()) {
        return {PortOpenFailure::tr("This port number names no device."), Missing(present)};
    }
    // Qt takes a bare name as a device under /dev.
    const QString path = device.startsWith(u'/') ? device : QStringLiteral("/dev/") + device;
    // The checks use the full path, while the messages show device as it was given.
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    // stat follows links, so a by-id link left without its target also counts as no device.
    if (::stat(native.constData(), &info) != 0) {
        return {PortOpenFailure::tr("There is no device %1.").arg(device), Missing(present)};
    }
    if (!S_ISCHR(info.st_mode)) {
        return {PortOpenFailure::tr("%1 is not a serial device.").arg(device),
                PortOpenFailure::tr("Choose a serial port (ls -l /dev/serial/by-id/ names the "
                                    "adapters).")};
    }
    // Asking the system, rather than reading the mode bits, also takes access lists and the
    // superuser into account.
    if (::access(native.constData(), R_OK | W_OK) != 0) {
        return PermissionDenied(device, info);
    }
    if (error == QSerialPort::PermissionError || error == QSerialPort::OpenError) {
        // The device is there and this user may use it: another program holds it.
        return {
            PortOpenFailure::tr("%1 is in use by another program.").arg(device),
            PortOpenFailure::tr("Close the other program (another eBikeSet, a terminal program, "
                                "ModemManager), then open the port again.")};
    }
    // Without a remedy, text() returns the reason alone.
    return {PortOpenFailure::tr("%1 cannot be opened: %2.").arg(device, systemText), {}};
}

} // namespace platform
