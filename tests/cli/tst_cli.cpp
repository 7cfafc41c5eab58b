// ebikeset-cli as a user runs it: a separate process, against ebikeset-sim on a pty or its own
// simulated debugger.
#include "settings/fields.h"
#include "settings/settings_file.h"
#include "sim/pty.h"
#include "sim/simulated_debugger.h"
#include "tests/support/fault_injection.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using settings::SettingsImage;

namespace {

// What one run of a program left behind. The exit code starts at -1 and stays there when the run
// timed out, could not start or was ended by a signal, so a comparison with one of the tool's
// codes, 0 to 5, fails without a separate check for a crash.
struct Result {
    int exitCode = -1;
    QString out;
    QString err;
    // Kept beside the decoded text because decoding replaces bytes that do not belong to the local
    // encoding. Tests that expect a 465-byte image or look for raw control bytes must use this
    // member and not out.
    QByteArray raw; // standard output as bytes
};

// Waits up to 30 seconds for a process that was already started and collects what it printed. A
// run that hangs, crashes or never started gives the default Result, with exit code -1 and empty
// texts, so whatever it printed before that does not reach the test's message.
Result Finish(QProcess& process) {
    Result result;
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit) {
        // The second wait reaps the killed child. Without it the QProcess could be destroyed while
        // its program is still running, which Qt warns about and which would leave the port or the
        // files in use for the next test.
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.exitCode = process.exitCode();
    // Reading drains the channel, so the bytes are taken once here and the text is decoded from
    // this kept copy. A second read for the text would come back empty.
    result.raw = process.readAllStandardOutput();
    result.out = QString::fromLocal8Bit(result.raw);
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

// Runs a program to its end and returns its Result. The program is normally the tool itself, but
// may be a copy in another folder or setpriv, with the tool's path then among the arguments. An
// empty input still closes standard input, an empty locale leaves the environment inherited, and
// an empty folder keeps the test's own working directory.
Result RunCli(const QStringList& args, const QString& program = QStringLiteral(CLI_PATH),
              const QByteArray& input = {}, const QString& locale = {},
              const QString& folder = {}) {
    QProcess process;
    process.setWorkingDirectory(folder);
    if (!locale.isEmpty()) {
        // setProcessEnvironment replaces the whole environment of the child, so the new one starts
        // from the system's. Starting from an empty one would drop PATH and HOME together with the
        // old locale.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // LC_ALL overrides every other LC_ variable the tester may have set, and LANG is the
        // fallback below them. Setting both makes the row's locale the one that counts.
        environment.insert("LC_ALL", locale);
        environment.insert("LANG", locale);
        process.setProcessEnvironment(environment);
    }
    process.start(program, args);
    // start returns before the program runs. QProcess buffers this input and closes the channel
    // after it has been delivered, so a command reading "-" sees exactly these bytes and then the
    // end of the file instead of waiting for more.
    process.write(input);
    process.closeWriteChannel();
    return Finish(process);
}

// A shell script run with $1 the tool and $2 the folder, for arguments QProcess cannot pass
// (bytes that are not UTF-8).
Result RunScript(const QString& script, const QString& folder) {
    // Hands the script to sh -c. The first word after the script becomes $0, which is why a plain
    // "sh" stands before the tool's path: the path is then $1 and the folder $2.
    QProcess process;
    process.start(QStringLiteral("/bin/sh"),
                  {"-c", script, "sh", QStringLiteral(CLI_PATH), folder});
    return Finish(process);
}

// ebikeset-sim with the given options; stopped (and its committed image saved, when asked)
// by finish() or at destruction.
class SimProcess {
  public:
    // Starts the simulator and takes the first line it prints as the path of its pty. It waits up
    // to 10 seconds for the first output and then in steps of 2 seconds until the line is
    // complete, since a pipe may deliver half a path. Nothing printed leaves the device empty,
    // which the tests check before using it.
    explicit SimProcess(const QStringList& args) {
        m_process.start(QStringLiteral(SIM_PATH), args);
        if (m_process.waitForReadyRead(10000)) {
            while (!m_process.canReadLine() && m_process.waitForReadyRead(2000)) {
            }
            // trimmed removes the newline that readLine keeps; with it the path would name no
            // device.
            m_device = QString::fromLocal8Bit(m_process.readLine()).trimmed();
        }
    }
    // Covers tests that return early from a failed check, so that no simulator outlives its test.
    // After an explicit finish() it does nothing more.
    ~SimProcess() { finish(); }
    const QString& device() const { return m_device; }
    // Stops the simulator with SIGTERM, which leaves it the chance to save its committed image,
    // and resorts to SIGKILL after 10 seconds. A test that loads the image given with
    // --save-committed must call this first, because the file is complete only once the process
    // has ended. Calling it twice is harmless, as the second call finds the process not running.
    void finish() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(10000)) {
                m_process.kill();
                m_process.waitForFinished();
            }
        }
    }

  private:
    QProcess m_process;
    QString m_device;
};

// A peer on a pty that, once the tool has opened the line, sends these bytes once and then
// nothing more.
class RawPeer {
  public:
    // Opens the pty and takes over the bytes before the thread exists. An empty array makes a peer
    // that stays silent.
    explicit RawPeer(QByteArray bytes) : m_pty(sim::OpenPty()), m_bytes(std::move(bytes)) {
        // Started in the constructor's body and not in the initialiser list, so that the pty, the
        // bytes and the stop flag, all of which serve() reads, are constructed before the thread
        // can touch them.
        m_thread = std::thread([this] { serve(); });
    }
    ~RawPeer() {
        // The order matters: the flag ends the polling loop, the join waits until serve() has left
        // the descriptor alone, and only then is the master closed. Closing it earlier could let
        // the thread poll or write a descriptor number that has since been given to something
        // else.
        m_stop = true;
        m_thread.join();
        ::close(m_pty.master);
    }
    QString device() const { return QString::fromStdString(m_pty.slavePath); }

  private:
    // Body of the peer's thread. It waits until the tool has opened the other end, gives it time
    // to discard old input, and then writes the bytes once. The stop flag is read before each
    // step, so a test that ends early does not have to wait for a tool that never came.
    void serve() {
        // No events are asked for, since poll reports POLLHUP regardless. The hang-up state on the
        // master stands for nobody having the slave open, and the loop ends when it clears.
        pollfd probe{m_pty.master, 0, 0};
        while (!m_stop && ::poll(&probe, 1, 0) == 1 && (probe.revents & POLLHUP) != 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // The tool empties the line right after opening it.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (!m_stop && !m_bytes.isEmpty()) {
            // A write that fails shows as the tool's time-out.
            [[maybe_unused]] const ssize_t sent =
                ::write(m_pty.master, m_bytes.constData(), std::size_t(m_bytes.size()));
        }
    }

    // Its master descriptor belongs to this object and is closed in the destructor after the
    // thread has ended.
    sim::Pty m_pty;
    QByteArray m_bytes;
    // Atomic because the destructor sets it on the test's thread while serve() reads it on its
    // own.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Writes the image through the settings library, so the tests need no knowledge of the file's
// layout. Paths that are not UTF-8 cannot go through this QString form; tests with such names call
// the library directly.
void Save(const QString& path, const SettingsImage& image) {
    settings::SaveSettingsFile(path.toStdString(), image);
}

// Reads into a new image on each call, so that a comparison sees what the file gave and nothing
// carried over from an earlier load. Two images are compared whole, which makes a changed spare
// byte count as much as a changed setting.
SettingsImage Load(const QString& path) {
    SettingsImage image;
    settings::LoadSettingsFile(path.toStdString(), image);
    return image;
}

// The simulator's controller with every kind of change a write has to carry: values beyond the
// window's ranges, levels out of order, carried bytes of its own.
SettingsImage EditedImage() {
    using namespace settings;
    // The edits are chosen so that the adjustments before a write have work to do. A startup angle
    // of 200 is above the upper limit of 180 and arrives as 180, and rampCurve2 goes from 600 to
    // 500. Indexes count from 0, so index 0 is level 1 and index 8 is level 9.
    SettingsImage image = sim::DefaultControllerImage();
    Set(image, speedLimit, 3200);
    Set(image, startupAngle, 200);
    // Level 1 gets 6 while the next level holds less, which puts the levels out of order. This is
    // the case the level passes change before a write and for which profile make refuses to make a
    // profile.
    Set(image, levelAcceleration, 6, 0);
    Set(image, levelSpeedLimit, 10, 8);
    Set(image, levelCurrentLimit, 0, 3);
    Set(image, rampCurve2, 600);
    // Byte 40 of this block is byte 310 of the image, the offset that writeFindsDifferences
    // expects in its report. Moving either number means changing the other.
    image.bytes[assistBlock.offset + 40] = 0x11;
    image.bytes[systemBlock.offset + 30] = 0x22;
    return image;
}

// The image with a text block holding exactly these bytes.
SettingsImage WithText(SettingsImage image, const settings::Block& block, const QByteArray& text) {
    // The whole capacity is cleared before copying, so no tail of a longer earlier text stays
    // behind the new one. The text must fit the block's capacity, since the copy does not check
    // it, and the length byte is set last to match. The image is passed by value, so calls can be
    // nested to set two texts.
    std::fill_n(image.bytes.begin() + block.offset, block.capacity, 0);
    std::copy(text.begin(), text.end(), image.bytes.begin() + block.offset);
    image.bytes[block.lengthAt()] = std::uint8_t(text.size());
    return image;
}

// Puts the test's folder in place of each '@', so data rows can name files although the folder is
// known only at run time. For a folder /tmp/x, "@good.can" becomes "/tmp/x/good.can" and a lone
// "@" becomes "/tmp/x/". No row may therefore use '@' for itself.
QString WithFolder(QString text, const QString& folder) {
    return text.replace('@', folder + '/');
}

// The same for a list of arguments. The list was passed by value, so the loop changes a copy and
// the row's data stays as it is.
QStringList WithFolder(QStringList args, const QString& folder) {
    for (QString& arg : args) {
        arg = WithFolder(arg, folder);
    }
    return args;
}

// "N text" for each exit code a --help lists, spaces collapsed.
QStringList HelpExitCodes(const QString& help) {
    // Turns the "Exit codes" section of a help text into entries that can be compared with those
    // of ReadmeExitCodes and ManualExitCodes, which is why all three produce the digit, one space
    // and the text on a single line.
    QStringList codes;
    // 13 is the length of the heading with its two newlines, so the section begins at the first
    // code.
    const QString section = help.mid(help.indexOf("\nExit codes:\n") + 13);
    for (const QString& line : section.split('\n')) {
        // An entry has two spaces, one digit, two spaces and its text. Wrapped text cannot match
        // this, as it is indented further.
        const QRegularExpressionMatch code = QRegularExpression(R"(^  ([0-9])  (.*)$)").match(line);
        if (code.hasMatch()) {
            codes.append(code.captured(1) + ' ' + code.captured(2));
        } else if (line.startsWith("     ") && !codes.isEmpty()) {
            // A line indented by at least five spaces continues the entry before it. Joining with
            // one space undoes the help's wrapping, so a different line width does not make the
            // comparison fail.
            codes.last() += ' ' + line.trimmed();
        }
    }
    return codes;
}

// Reads a file of the source tree, whose root is compiled in. A file that cannot be opened gives
// an empty string, so the tests that look for text in it fail instead of passing unnoticed.
QString ReadSource(const QString& path) {
    QFile file(QStringLiteral(SOURCE_DIR "/") + path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The rows of the exit-code table of the README's command-line section.
QStringList ReadmeExitCodes() {
    QStringList codes;
    // The pattern runs over every line of the README, so the form of a row, one digit in the first
    // cell and a text in the next, is what picks the table out. "| 2 | some text |" becomes "2
    // some text".
    const QRegularExpression row(R"(^\| ([0-9]) \| (.*) \|$)");
    for (const QString& line : ReadSource("README.md").split('\n')) {
        const QRegularExpressionMatch match = row.match(line);
        if (match.hasMatch()) {
            codes.append(match.captured(1) + ' ' + match.captured(2).trimmed());
        }
    }
    return codes;
}

// The entries of the manual page's EXIT STATUS section.
QStringList ManualExitCodes() {
    // Cuts the section out of the page and rebuilds each entry as the digit, a space and its text.
    // A line with the .B macro starts an entry, plain lines are added to it, and lines with other
    // macros are passed over.
    QString page = ReadSource("packaging/man/ebikeset-cli.1");
    page = page.mid(page.indexOf(".SH EXIT STATUS"));
    // The search for the next heading starts at position 4 because the cut text itself begins with
    // ".SH"; from 0 it would find that one and leave nothing.
    page = page.left(page.indexOf(".SH", 4));
    QStringList codes;
    for (const QString& line : page.split('\n')) {
        if (line.startsWith(".B ")) {
            codes.append(line.mid(3));
        } else if (!line.startsWith('.') && !codes.isEmpty() && !line.isEmpty()) {
            // The page writes its hyphens as an escaped minus. They are turned back so that the
            // text can equal the README's.
            codes.last() += ' ' + QString(line).replace("\\-", "-");
        }
    }
    return codes;
}

// Writes a file with exactly these bytes in place of what it held. QVERIFY and QCOMPARE return
// only from the function they stand in, so a failure here marks the test as failed while the
// calling test function still goes on.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A missing file and an empty one both give an empty array. That suits tests which poll for a file
// that is yet to be created; a test that must tell the two apart has to ask for the file's
// existence itself.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A profile for the simulator's controller: a speed limit, a wheel size and a level.
const QByteArray kProfile = "# shop profile\n"
                            "[profile]\n"
                            "name = EU 25\n"
                            "models = VT-500M, VT-750M\n"
                            "[settings]\n"
                            "speedLimit = 25 km/h\n"
                            "wheelSize = 29\n"
                            "circumference = 2300\n"
                            "levelSpeedLimit[9] = 99\n";

// The fields of one CSV row, quoted fields unquoted.
QStringList CsvFields(const QString& row) {
    // Begins with one empty field, so a row without a comma still gives one and a row ending in a
    // comma gives an empty last one. The function expects a single row: a line break inside quotes
    // would already have been split by the callers.
    QStringList fields{QString()};
    bool quoted = false;
    for (qsizetype i = 0; i < row.size(); ++i) {
        const QChar c = row[i];
        // A doubled quote inside a quoted field stands for one quote and must be tested before the
        // single quote, which only opens or closes the quoting. Thus "=VT-""500""M, x" in quotes
        // gives =VT-"500"M, x as one field, with its comma kept.
        if (quoted && c == '"' && i + 1 < row.size() && row[i + 1] == '"') {
            fields.last() += c;
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            fields.append(QString());
        } else {
            fields.last() += c;
        }
    }
    return fields;
}

// Whether process pid waits for an flock that another holds, as /proc/locks shows it.
bool WaitsForLock(qint64 pid) {
    // Lets a test wait until the tool really stands at the lock, where a fixed pause would only
    // hope for it. It returns false when /proc/locks cannot be read, so a caller that polls runs
    // into its time-out.
    QFile locks("/proc/locks");
    if (!locks.open(QIODevice::ReadOnly)) {
        return false;
    }
    for (const QByteArray& line : locks.readAll().split('\n')) {
        // simplified turns runs of spaces into one, so the words can be counted. The arrow marks a
        // waiter and stands in front of the lock's type, which puts the process number at index 5;
        // the line of a lock's holder has no arrow and is passed over.
        const QList<QByteArray> words = line.simplified().split(' ');
        // "2: -> FLOCK ADVISORY WRITE 1234 ..."
        if (words.size() > 5 && words[1] == "->" && words[2] == "FLOCK" &&
            words[5].toLongLong() == pid) {
            return true;
        }
    }
    return false;
}

// The lines of a report that name a bike.
QStringList BikeLines(const QString& out) {
    // Picks out the lines with a result for a bike. The two spaces before the capital word keep
    // out the summary line, which speaks of "2 failed" in small letters. LOST and BACK lines
    // concern an adapter and are not counted.
    QStringList lines;
    for (const QString& line : out.split('\n')) {
        if (line.contains(QRegularExpression("  (OK|FAILED|SKIPPED)"))) {
            lines.append(line);
        }
    }
    return lines;
}

// A running station's standard output until it has printed `bikes` bike lines, it ends, or the
// time is up.
QString ReadBikeLines(QProcess& station, int bikes, int milliseconds) {
    // Collects output in steps of at most half a second until enough bike lines are there. A line
    // counts as soon as its result word has arrived, so the last one may still lack its tail;
    // callers append what remains once the station has ended and only then check the lines.
    QString out;
    QElapsedTimer clock;
    clock.start();
    while (BikeLines(out).size() < bikes && clock.elapsed() < milliseconds &&
           station.state() == QProcess::Running) {
        station.waitForReadyRead(500);
        out += QString::fromUtf8(station.readAllStandardOutput());
    }
    return out;
}

// Finds a byte that a terminal could act on: those below 0x20 except the newline, 0x7F, and the
// characters U+0080 to U+009F in their UTF-8 form, C2 followed by 80 to 9F. C2 9B is found, while
// C2 A0, a no-break space, is let through. A tab counts as a control character here.
bool HasRawControlCharacter(const QByteArray& bytes) {
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // char may be signed, in which case bytes from 0x80 up would be negative and count as
        // below 0x20.
        const auto c = static_cast<unsigned char>(bytes[i]);
        if ((c < 0x20 && c != '\n') || c == 0x7F ||
            (c == 0xC2 && i + 1 < bytes.size() &&
             static_cast<unsigned char>(bytes[i + 1]) < 0xA0)) {
            return true;
        }
    }
    return false;
}

} // namespace

// Qt Test runs the private slots one after the other and calls a slot once for each row of the
// slot of the same name ending in _data. The tests share one temporary folder and reuse names in
// it such as edited.can, so each test writes the files it needs and removes old results before it
// looks for new ones. Those which check the copies or the history of a write use the tool from a
// folder of its own.
class TestCli : public QObject {
    Q_OBJECT

  private:
    // Lives as long as the test object and is removed with it, so files written by one row are
    // still there for the next.
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // A fresh copy of the tool in a folder of its own, which then keeps its copies and history;
    // empty when it could not be made.
    QString toolInOwnFolder() const {
        // Removing the folder first drops the history and the automatic copies of the row before;
        // tests that count history lines rely on this. QFile::copy neither creates a folder nor
        // replaces a file, so the folder has to be removed and made again before the copy.
        QDir(path("bin")).removeRecursively();
        const QString tool = path("bin/ebikeset-cli");
        return QDir().mkpath(path("bin")) && QFile::copy(QStringLiteral(CLI_PATH), tool)
                   ? tool
                   : QString();
    }

  private slots:
    // Runs before the other tests. When it fails Qt Test runs none of them, which is right because
    // they all write into this folder.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void version_data() {
        QTest::addColumn<QString>("option");
        QTest::newRow("--version") << "--version";
        QTest::newRow("-v, as ebikeset takes it") << "-v";
    }
    void version() {
        QFETCH(QString, option);
        // The local variable has the name of the slot and hides it inside this function.
        const Result version = RunCli({option});
        QCOMPARE(version.exitCode, 0);
        // The whole output is compared, so this text has to follow the version number of the tool
        // whenever that changes.
        QCOMPARE(version.out, QStringLiteral("ebikeset-cli 1.6.0\n"));
    }

    // Help for the tool and for each command, exit 0. The tool's lists every exit code as the
    // README and the manual page do; a command's names only the codes it ends with.
    void help_data() {
        // The last column holds the digits a command's help is expected to list, such as "0 2 3".
        // It is empty for the tool's own help, and help() takes that as the sign to compare the
        // complete table.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("codes"); // of a command
        QTest::newRow("tool") << QStringList{"--help"} << "ebikeset-cli status (--device PATH"
                              << "";
        QTest::newRow("tool -h") << QStringList{"-h"} << "ebikeset-cli list [DIR|FILE...]"
                                 << "";
        QTest::newRow("show") << QStringList{"show", "--help"} << "Usage: ebikeset-cli show FILE"
                              << "0 2";
        // One file instead of two, and one this test does not create: -h has to win over the check
        // of the arguments.
        QTest::newRow("diff, -h after a file")
            << QStringList{"diff", "a.can", "-h"} << "Usage: ebikeset-cli diff FILE_A FILE_B"
            << "0 1 2";
        QTest::newRow("set") << QStringList{"set", "--help"} << "levelSpeedLimit[N]"
                             << "0 2";
        QTest::newRow("list") << QStringList{"list", "-h"} << "hardwareVersion, softwareVersion"
                              << "0 2";
        QTest::newRow("read") << QStringList{"read", "--help"} << "--out FILE"
                              << "0 2 3";
        QTest::newRow("write") << QStringList{"write", "--help"} << "--dry-run"
                               << "0 2 3 4 5";
        QTest::newRow("status") << QStringList{"status", "--help"} << "--watch"
                                << "0 2 3";
        QTest::newRow("history") << QStringList{"history", "--help"} << "--serial TEXT"
                                 << "0 2";
        QTest::newRow("profile") << QStringList{"profile", "--help"} << "models = VT-500M"
                                 << "0 2";
        QTest::newRow("apply") << QStringList{"apply", "--help"} << "--station"
                               << "0 2 3 4 5";
        QTest::newRow("tool lists the station")
            << QStringList{"--help"}
            << "ebikeset-cli apply PROFILE --station --device PATH... [--report FILE]"
            << "";
    }
    // The ranges set takes come from the field rows; its help and the manual page show them.
    void settableFieldsDocumented() {
        // Walks the table of fields, so a field added there fails this test until the help and the
        // manual page both name it. Fields that cannot be edited are skipped, and so is the wheel
        // size, whose values come from a list and not from a range.
        const Result help = RunCli({"set", "--help"});
        QCOMPARE(help.exitCode, 0);
        const QString page = ReadSource("packaging/man/ebikeset-cli.1");
        for (const settings::Field& field : settings::NumericFields) {
            if (!field.editable || field.format == settings::Format::WheelSize) {
                continue;
            }
            const QString name = QString::fromLatin1(field.name.data(), field.name.size());
            // The two spaces in front are the indentation of the help's list, so a name mentioned
            // only inside a sentence does not count.
            QVERIFY2(help.out.contains("  " + name), qPrintable(name + '\n' + help.out));
            QVERIFY2(page.contains(name), qPrintable(name));
            // Compared by address, so the branch is taken only for the very row that
            // settings::circumference names. The field must still be documented, which the checks
            // above have done; only its range is left out.
            if (&field == &settings::circumference) {
                continue; // its limits are the wheel size's
            }
            const QString range =
                QStringLiteral("%1 to %2").arg(field.range.minimum).arg(field.range.maximum);
            QVERIFY2(help.out.contains(range), qPrintable(name + ": " + range));
            // The range has to stand within 200 characters of the first place the page names the
            // field. An earlier mention of the name elsewhere in the page would therefore make
            // this fail although the range is documented.
            const qsizetype at = page.indexOf(name);
            QVERIFY2(page.mid(at, 200).contains(range), qPrintable(name + ": " + range));
        }
    }

    void help() {
        QFETCH(QStringList, args);
        QFETCH(QString, expected);
        QFETCH(QString, codes);
        const Result help = RunCli(args);
        QCOMPARE(help.exitCode, 0);
        QVERIFY(help.err.isEmpty());
        QVERIFY2(help.out.contains(expected), qPrintable(help.out));
        // Read for each row, though only the tool's own help must equal the README's table word
        // for word. For a command the table serves as the list of numbers that exist.
        const QStringList listed = HelpExitCodes(help.out);
        const QStringList all = ReadmeExitCodes();
        if (codes.isEmpty()) {
            // The count is checked apart from the comparison, because two lists that could not be
            // read would both be empty and equal.
            QCOMPARE(listed.size(), 6);
            QCOMPARE(listed, all);
            QCOMPARE(listed, ManualExitCodes());
            return;
        }
        QStringList numbers;
        for (const QString& code : listed) {
            // Keeps the digit. The check after it compares the digit with its following space, as
            // in "3 ", and not the text, since a command may word a code for what it does itself.
            // The digits joined in the order listed must then give the row's string.
            numbers.append(code.left(1));
            // A code of the tool's table, for what the command does of it.
            QVERIFY2(std::any_of(all.begin(), all.end(),
                                 [&](const QString& row) { return row.startsWith(code.left(2)); }),
                     qPrintable(code));
        }
        QCOMPARE(numbers.join(' '), codes);
    }

    void showText_data() {
        QTest::addColumn<int>("speed");
        QTest::addColumn<int>("wheelCode");
        QTest::addColumn<int>("motor");
        QTest::addColumn<QStringList>("expected");
        // The speed limit is stored in hundredths of a km/h, so 2599 shows as 25.99. The wheel
        // code holds the whole inches times 16 plus the decimal digit: 0x01B5 is 437, which is 27
        // * 16 + 5, or 27.5.
        QTest::newRow("limits") << 2599 << 0x01B5 << 1
                                << QStringList{"Speed limit(km/h)            25.99 km/h",
                                               "Wheel diameter(inch)         27.5", "Middle (1)",
                                               "HW-V2.1",
                                               "Startup Angle(60-180 Degree) 90 degrees"};
        // 0xFFFF is the stored form of "no limit". The wheel code 26 * 16 + 3 means 26.3, a size
        // that can be stored but is not in the list, and 7 is a motor type without a name; both
        // must be shown with their value and not refused.
        QTest::newRow("no limit, wheel not in the list")
            << 0xFFFF << (26 * 16 + 3) << 7
            << QStringList{"Speed limit(km/h)            no limit", "26.3 (not in the list)",
                           "Unknow (7)"};
    }
    void showText() {
        QFETCH(int, speed);
        QFETCH(int, wheelCode);
        QFETCH(int, motor);
        QFETCH(QStringList, expected);
        // The three fields under test are set on the simulator's default controller, so the other
        // expected texts, such as the hardware version and the startup angle of 90, come from that
        // image.
        SettingsImage image = sim::DefaultControllerImage();
        settings::Set(image, settings::speedLimit, std::uint16_t(speed));
        settings::Set(image, settings::wheelSizeCode, std::uint16_t(wheelCode));
        settings::Set(image, settings::motorType, std::uint16_t(motor));
        Save(path("show.can"), image);

        const Result shown = RunCli({"show", path("show.can")});
        QCOMPARE(shown.exitCode, 0);
        QVERIFY(shown.err.isEmpty());
        for (const QString& text : expected) {
            QVERIFY2(shown.out.contains(text), qPrintable(text + " not in\n" + shown.out));
        }
        // The nine levels as one table: level, speed, current, acceleration.
        QVERIFY(shown.out.contains(QRegularExpression(R"(\n\s+9\s+100\s+100\s+8\n)")));
    }

    void showJson() {
        // Starts from the edited image because its startup angle of 200 is out of range, which
        // shows whether JSON gives stored values or adjusted ones. A whole wheel size, 700, must
        // come out as "700" without a decimal part.
        SettingsImage image = EditedImage();
        settings::Set(image, settings::wheelSizeCode, 700 * 16);
        Save(path("json.can"), image);
        const Result shown = RunCli({"show", path("json.can"), "--json"});
        QCOMPARE(shown.exitCode, 0);
        const QJsonObject json = QJsonDocument::fromJson(shown.out.toUtf8()).object();

        QCOMPARE(json.value("serialNumber").toString(), QStringLiteral("VT5M2024110701"));
        QCOMPARE(json.value("wheelSize").toString(), QStringLiteral("700"));
        QCOMPARE(json.value("wheelSizeCode").toInt(), 700 * 16);
        // Compares each numeric field of the table with the image, so a new field is covered
        // without a change here. A field with one value must be a number and a field per level an
        // array of nine.
        for (const settings::Field& field : settings::NumericFields) {
            const QJsonValue value = json.value(QString::fromLatin1(field.name.data()));
            if (field.count == 1) {
                // The default of -1 cannot equal a stored value, so a member that is missing or
                // not a number fails. With the usual default of 0 it would pass for a setting that
                // is 0.
                QCOMPARE(value.toInt(-1), int(settings::Get(image, field)));
                continue;
            }
            const QJsonArray levels = value.toArray();
            QCOMPARE(levels.size(), 9);
            for (int i = 0; i < 9; ++i) {
                QCOMPARE(levels[i].toInt(-1), int(settings::Get(image, field, std::size_t(i))));
            }
        }
        // Raw values, not what the window would make of them.
        QCOMPARE(json.value("startupAngle").toInt(), 200);
    }

    // Values in show's units and forms; in JSON of show --json's types.
    void diff_data() {
        // Each row changes at most one byte of the second image, given by its offset, so the
        // report must hold exactly one field or one carried offset. An offset of -1 leaves the
        // files equal.
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("textRow");
        QTest::addColumn<QString>("jsonField");
        QTest::addColumn<QJsonValue>("jsonOld"); // null: any
        QTest::addColumn<QJsonValue>("jsonNew");
        QTest::addColumn<int>("jsonOffset");
        QTest::newRow("equal") << -1 << 0 << 0 << "^The settings are equal.$"
                               << "" << QJsonValue() << QJsonValue() << -1;
        QTest::newRow("startup angle")
            << 260 << 100 << 1 << R"(^startupAngle\s+90 degrees\s+100 degrees$)"
            << "startupAngle" << QJsonValue(90) << QJsonValue(100) << -1;
        // Only the low byte of the speed limit is replaced. 2500 is 0x09C4, and with 0x10 in its
        // low byte it becomes 0x0910, which is 2320 or 23.20 km/h.
        QTest::newRow("speed limit")
            << 263 << 0x10 << 1 << R"(^speedLimit\s+25.00 km/h\s+23.20 km/h$)"
            << "speedLimit" << QJsonValue(2500) << QJsonValue(0x0910) << -1;
        // The low byte of the wheel code 0x01B5 becomes 0xC3, giving 0x01C3 or 451. That is 28 *
        // 16 + 3, shown as 28.3, a size outside the list.
        QTest::newRow("wheel size not in the list")
            << 265 << 0xC3 << 1 << R"(^wheelSize\s+27.5\s+28.3 \(not in the list\)$)"
            << "wheelSize" << QJsonValue("27.5") << QJsonValue("28.3") << -1;
        // The offset is taken from the field table for index 2, which users see as level 3. The
        // old value is left open in both outputs, since only the new one is set by the row.
        QTest::newRow("level") << int(settings::ImageOffset(settings::levelSpeedLimit, 2)) << 77
                               << 1 << R"(^levelSpeedLimit\[3\]\s+\d+ %\s+77 %$)"
                               << "levelSpeedLimit[3]" << QJsonValue() << QJsonValue(77) << -1;
        // A byte that belongs to no known setting cannot be shown as a field, so diff must name
        // its offset. The next row does the same for 464, the last byte of a 465-byte file.
        QTest::newRow("carried assist byte") << 300 << 0x99 << 1 << "^carried.*offsets: 300$"
                                             << "" << QJsonValue() << QJsonValue() << 300;
        QTest::newRow("spare byte") << 464 << 1 << 1 << "offsets: 464$"
                                    << "" << QJsonValue() << QJsonValue() << 464;
    }
    void diff() {
        QFETCH(int, offset);
        QFETCH(int, value);
        QFETCH(int, exitCode);
        QFETCH(QString, textRow);
        QFETCH(QString, jsonField);
        QFETCH(QJsonValue, jsonOld);
        QFETCH(QJsonValue, jsonNew);
        QFETCH(int, jsonOffset);
        const SettingsImage before = sim::DefaultControllerImage();
        SettingsImage after = before;
        if (offset >= 0) {
            after.bytes[std::size_t(offset)] = std::uint8_t(value);
        }
        Save(path("a.can"), before);
        Save(path("b.can"), after);

        const Result shown = RunCli({"diff", path("a.can"), path("b.can")});
        QCOMPARE(shown.exitCode, exitCode);
        // With this option ^ and $ match at each line of the output, so a row is checked as a
        // whole line wherever it stands.
        const QRegularExpression row(textRow, QRegularExpression::MultilineOption);
        QVERIFY2(shown.out.contains(row), qPrintable(shown.out));

        const Result json = RunCli({"diff", path("a.can"), path("b.can"), "--json"});
        QCOMPARE(json.exitCode, exitCode);
        const QJsonObject object = QJsonDocument::fromJson(json.out.toUtf8()).object();
        QCOMPARE(object.value("equal").toBool(), exitCode == 0);
        const QJsonArray fields = object.value("fields").toArray();
        const QJsonArray offsets = object.value("carriedOffsets").toArray();
        QCOMPARE(fields.size(), jsonField.isEmpty() ? 0 : 1);
        if (!jsonField.isEmpty()) {
            const QJsonObject field = fields[0].toObject();
            QCOMPARE(field.value("name").toString(), jsonField);
            QCOMPARE(field.value("new"), jsonNew);
            // Holds also in rows that leave the old value open: both sides must be numbers or both
            // texts, or a program reading the JSON would have to handle two kinds for one field.
            QCOMPARE(field.value("old").type(), jsonNew.type());
            if (!jsonOld.isNull()) {
                QCOMPARE(field.value("old"), jsonOld);
            }
        }
        QCOMPARE(offsets.size(), jsonOffset < 0 ? 0 : 1);
        if (jsonOffset >= 0) {
            QCOMPARE(offsets[0].toInt(), jsonOffset);
        }
    }

    // Refused before anything is read: exit 2, the error, then one line of usage.
    void usageErrors_data() {
        // Each message needs only to be part of the first line. In several rows '@p' names a
        // profile that is not there, so these also show that the options are checked before a file
        // is looked for.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("no command") << QStringList{} << "no command given";
        QTest::newRow("unknown command") << QStringList{"frob"} << "unknown command 'frob'";
        QTest::newRow("unknown option")
            << QStringList{"show", "@good.can", "--fast"} << "unknown option --fast";
        QTest::newRow("unknown short option")
            << QStringList{"diff", "@good.can", "-x", "@good.can"} << "unknown option -x";
        QTest::newRow("extra argument")
            << QStringList{"show", "@good.can", "@good.can"} << "show takes 1 file name; extra:";
        QTest::newRow("missing value") << QStringList{"read", "--device"} << "--device";
        QTest::newRow("no port") << QStringList{"read"} << "exactly one of";
        // One port is given in the joined form with '=', so it has to be recognised in that form
        // to be counted as the second.
        QTest::newRow("two ports") << QStringList{"read", "--demo", "--port=3"} << "exactly one of";
        QTest::newRow("bad time-out")
            << QStringList{"status", "--demo", "--timeout=x"} << "--timeout needs a number";
        QTest::newRow("show with a port")
            << QStringList{"show", "@good.can", "--demo"} << "unknown option --demo";
        // Standard output can carry either the 465 bytes of the settings or the JSON text. Mixed,
        // neither could be read back.
        QTest::newRow("read, settings and JSON both to standard output")
            << QStringList{"read", "--demo", "--out", "-", "--json"}
            << "--json cannot go there too";
        QTest::newRow("restore, --entry without --serial")
            << QStringList{"restore", "@good.can", "--demo", "--entry", "2"}
            << "--entry belongs to --serial";
        QTest::newRow("restore, --entry 0")
            << QStringList{"restore", "--serial", "X", "--demo", "--entry", "0"}
            << "--entry needs a number from 1";
        QTest::newRow("history, --format and --json")
            << QStringList{"history", "--format", "csv", "--json"} << "cannot be given together";
        QTest::newRow("write has no --out")
            << QStringList{"write", "@good.can", "--demo", "--out", "x"} << "unknown option --out";
        QTest::newRow("set without a field")
            << QStringList{"set", "@good.can"} << "set takes a file and at least one FIELD=VALUE";
        QTest::newRow("list of standard input") << QStringList{"list", "-"} << "by name";
        QTest::newRow("standard input twice") << QStringList{"diff", "-", "-"} << "only once";
        QTest::newRow("profile without an action")
            << QStringList{"profile", "@p"} << "profile takes check PROFILE or make";
        QTest::newRow("profile, unknown action")
            << QStringList{"profile", "fix", "@p"} << "profile check or profile make, not 'fix'";
        // Several --device options are allowed with --station only; for a single controller a
        // second one is refused as ambiguous and not taken as a replacement of the first.
        QTest::newRow("apply, two devices without --station")
            << QStringList{"apply", "@p", "--device", "a", "--device", "b"} << "exactly one of";
        QTest::newRow("station with --demo")
            << QStringList{"apply", "@p", "--station", "--demo"} << "takes no --port, --demo";
        QTest::newRow("station, an adapter twice")
            << QStringList{"apply", "@p", "--station", "--device", "a", "--device", "a"}
            << "an adapter given twice";
        QTest::newRow("--again without --station")
            << QStringList{"apply", "@p", "--demo", "--again"} << "belong to --station";
        QTest::newRow("--sheets without --station")
            << QStringList{"apply", "@p", "--demo", "--sheets", "@"} << "belong to --station";
        QTest::newRow("--technician without --sheets")
            << QStringList{"apply", "@p", "--station", "--device", "a", "--technician", "Li"}
            << "--technician belongs to --sheets";
        QTest::newRow("sheets into a file")
            << QStringList{"apply", "@good.profile", "--station", "--device",
                           "a",     "--sheets",      "@good.can"}
            << "good.can: no such folder";
        QTest::newRow("sheet's PDF without --out")
            << QStringList{"show", "@good.can", "--format", "pdf"}
            << "--format pdf needs --out FILE";
        QTest::newRow("customer without the PDF")
            << QStringList{"show", "@good.can", "--format", "csv", "--customer", "Anna"}
            << "belong to --format pdf";
        QTest::newRow("report of another kind")
            << QStringList{"apply", "@good.profile", "--station", "--device",
                           "a",     "--report",      "@r.txt"}
            << "--report takes a .csv or a .jsonl file";
    }
    void usageErrors() {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        // The files that the rows name as good really exist and are valid, so a refusal can only
        // come from the arguments.
        Save(path("good.can"), sim::DefaultControllerImage());
        WriteFile(path("good.profile"), kProfile);

        const Result result = RunCli(WithFolder(args, m_dir.path()));
        QCOMPARE(result.exitCode, 2);
        QVERIFY(result.out.isEmpty());
        const QStringList lines = result.err.split('\n');
        // Splitting at newlines gives one part more than there are lines. Two lines, each ended by
        // a newline, make three parts with the last one empty.
        QCOMPARE(lines.size(), 3); // two lines and the empty rest
        QVERIFY2(lines[0].startsWith("ebikeset-cli: ") && lines[0].contains(message),
                 qPrintable(result.err));
        QVERIFY2(lines[1].startsWith("usage: ebikeset-cli "), qPrintable(result.err));
    }

    // Files that are no settings files: exit 2 at once (never waiting on a FIFO), one line
    // naming the file and the reason.
    void fileErrors_data() {
        // A message may have two lines, as for the short file, where the general reason is
        // followed by the exact size. The '@' in it is replaced by the folder like the one in the
        // arguments.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("short file")
            << QStringList{"show", "@short.can"}
            << "@short.can: Read beyond end of file\n"
               "@short.can: 464 bytes; a settings file is exactly 465 bytes";
        QTest::newRow("missing file")
            << QStringList{"diff", "@good.can", "@none.can"} << "@none.can: File not found";
        QTest::newRow("show FIFO")
            << QStringList{"show", "@fifo.can"} << "@fifo.can: Not a regular file";
        QTest::newRow("show link to a FIFO")
            << QStringList{"show", "@fifo-link.can"} << "@fifo-link.can: Not a regular file";
        QTest::newRow("show dangling link")
            << QStringList{"show", "@dangling.can"} << "@dangling.can: File not found";
        QTest::newRow("show folder") << QStringList{"show", "@sub"} << "@sub: Is a directory";
        QTest::newRow("show /dev/zero")
            << QStringList{"show", "/dev/zero"} << "/dev/zero: Not a regular file";
        QTest::newRow("diff FIFO")
            << QStringList{"diff", "@good.can", "@fifo.can"} << "@fifo.can: Not a regular file";
        QTest::newRow("set FIFO") << QStringList{"set", "@fifo.can", "startupAngle=90"}
                                  << "@fifo.can: Not a regular file";
        QTest::newRow("set folder")
            << QStringList{"set", "@sub", "startupAngle=90"} << "@sub: Is a directory";
        // Only the path is expected here and no reason, since the row is about read ending at once
        // with an error that names the FIFO.
        QTest::newRow("read into FIFO")
            << QStringList{"read", "--demo", "--out", "@fifo.can"} << "@fifo.can: ";
        QTest::newRow("write short file")
            << QStringList{"write", "@short.can", "--demo"}
            << "@short.can: Read beyond end of file\n"
               "@short.can: 464 bytes; a settings file is exactly 465 bytes";
        // A longer file is no settings file to any command, and is never rewritten.
        const QString tooLong = "@long.can: 466 bytes; a settings file is exactly 465 bytes";
        QTest::newRow("write long file") << QStringList{"write", "@long.can", "--demo"} << tooLong;
        QTest::newRow("show long file") << QStringList{"show", "@long.can"} << tooLong;
        QTest::newRow("diff long file") << QStringList{"diff", "@long.can", "@long.can"} << tooLong;
        QTest::newRow("set long file")
            << QStringList{"set", "@long.can", "speedLimit=26"} << tooLong;
        QTest::newRow("profile from a long file")
            << QStringList{"profile", "make", "-", "@long.can", "speedLimit"} << tooLong;
        QTest::newRow("write FIFO")
            << QStringList{"write", "@fifo.can", "--demo"} << "@fifo.can: Not a regular file";
        QTest::newRow("write random")
            << QStringList{"write", "/dev/urandom", "--demo"} << "/dev/urandom: Not a regular";
        QTest::newRow("write folder")
            << QStringList{"write", "@sub", "--demo"} << "@sub: Is a directory";
        // Rows under another header would land in the wrong columns.
        QTest::newRow("station report with other columns")
            << QStringList{"apply", "@good.profile", "--station", "--device",
                           "a",     "--report",      "@old.csv"}
            << "@old.csv: its first line is not this report's header";
    }
    void fileErrors() {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        // The file holds 464 bytes, one too few, and the next one 466, one too many. Sizes right
        // beside 465 show that the check is exact.
        QFile shortFile(path("short.can"));
        QVERIFY(shortFile.open(QIODevice::WriteOnly));
        shortFile.write(QByteArray(464, 'x'));
        shortFile.close();
        QFile longFile(path("long.can"));
        QVERIFY(longFile.open(QIODevice::WriteOnly));
        longFile.write(QByteArray(466, 'x'));
        longFile.close();
        Save(path("good.can"), sim::DefaultControllerImage());
        WriteFile(path("good.profile"), kProfile);
        // This header lacks the last three columns of the present report, so rows added below it
        // would have more fields than the header names.
        WriteFile(path("old.csv"), "time,adapter,serialNumber,model,result,reason,exitCode\n");
        QDir(m_dir.path()).mkpath("sub");
        // The folder is shared by the rows and mkfifo fails on a name that exists, so the FIFO is
        // made by the first row only. The two links below may fail for the same reason in later
        // rows, and their results are not looked at.
        if (!QFile::exists(path("fifo.can"))) {
            QCOMPARE(::mkfifo(QFile::encodeName(path("fifo.can")).constData(), 0644), 0);
        }
        QFile::link(path("fifo.can"), path("fifo-link.can"));
        QFile::link(path("none"), path("dangling.can"));

        const Result result = RunCli(WithFolder(args, m_dir.path()));
        QCOMPARE(result.exitCode, 2);
        QVERIFY(result.out.isEmpty());
        // The number of error lines must equal the lines of the expected message. Its count of
        // newlines is one less than its lines, as the message has none at its end.
        QVERIFY2(result.err.startsWith("ebikeset-cli: ") &&
                     result.err.count('\n') == message.count('\n') + 1,
                 qPrintable(result.err));
        QVERIFY2(result.err.contains(WithFolder(message, m_dir.path())), qPrintable(result.err));
        // Checked after every row, whatever the command was: the long file must still hold its 466
        // bytes, so no command may have cut it down to the right size.
        QVERIFY(longFile.open(QIODevice::ReadOnly));
        QCOMPARE(longFile.readAll(), QByteArray(466, 'x'));
    }

    // "-" is standard input wherever a file is read; write takes exactly 465 bytes there too.
    void standardInput_data() {
        // The second column is the length of the input. The same valid image is cut or padded to
        // it, so only the size decides whether a row is accepted.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("expected");
        QTest::newRow("show") << QStringList{"show", "-"} << 465 << 0 << "VT5M2024110701";
        QTest::newRow("show longer input")
            << QStringList{"show", "-"} << 600 << 2
            << "standard input: more than 465 bytes; a settings file is exactly 465 bytes";
        QTest::newRow("set longer input")
            << QStringList{"set", "-", "startupAngle=100"} << 466 << 2 << "more than 465 bytes";
        QTest::newRow("show short input")
            << QStringList{"show", "-"} << 100 << 2
            << "standard input: Read beyond end of file\n"
               "standard input: 100 bytes; a settings file is exactly 465 bytes";
        QTest::newRow("diff") << QStringList{"diff", "@good.can", "-"} << 465 << 0 << "equal";
        // The demo controller holds the same default image as the input, so the dry run has
        // nothing to report. This shows that the input arrived unchanged.
        QTest::newRow("write") << QStringList{"write", "-", "--demo", "--dry-run"} << 465 << 0
                               << "Writing would change nothing";
        QTest::newRow("write longer input")
            << QStringList{"write", "-", "--demo"} << 466 << 2 << "more than 465 bytes";
        QTest::newRow("set to standard output")
            << QStringList{"set", "-", "startupAngle=100"} << 465 << 0 << "";
    }
    void standardInput() {
        QFETCH(QStringList, args);
        QFETCH(int, bytes);
        QFETCH(int, exitCode);
        QFETCH(QString, expected);
        const SettingsImage image = sim::DefaultControllerImage();
        Save(path("good.can"), image);
        QByteArray input(reinterpret_cast<const char*>(image.bytes.data()), 465);
        // With the last argument true, leftJustified cuts longer data as well as padding shorter
        // data. A length of 100 keeps the first 100 bytes, and 600 adds 135 zero bytes to the 465.
        input = input.leftJustified(bytes, '\0', true);

        const Result result = RunCli(WithFolder(args, m_dir.path()), CLI_PATH, input);
        QCOMPARE(result.exitCode, exitCode);
        QVERIFY2((result.out + result.err).contains(expected), qPrintable(result.err));
        if (args[0] == "set" && exitCode == 0) {
            // When set writes to standard output the bytes are the new file. Exactly 465 means
            // that no summary was mixed in with them.
            QCOMPARE(result.raw.size(), 465);
            SettingsImage changed;
            std::copy(result.raw.begin(), result.raw.end(), changed.bytes.begin());
            QCOMPARE(settings::Get(changed, settings::startupAngle), std::uint16_t(100));
        }
    }

    // Whatever goes to standard output is checked up to its close: a full disk or a late error
    // of the file system ends with the system's reason and exit 2, never a quiet 0 (or diff's 1).
    void outputErrors_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("sink"); // "full": /dev/full; "close": closing it fails (EIO)
        QTest::addColumn<QString>("reason");
        const QString full = "No space left on device";
        QTest::newRow("show") << QStringList{"show", "@good.can"} << "full" << full;
        QTest::newRow("show --json")
            << QStringList{"show", "@good.can", "--json"} << "full" << full;
        // The two files differ, so without the output error diff would end with 1. That code would
        // tell a script the files were compared and reported, and the row makes sure that 2 takes
        // its place.
        QTest::newRow("diff of files that differ")
            << QStringList{"diff", "@good.can", "@other.can"} << "full" << full;
        QTest::newRow("list --json")
            << QStringList{"list", "@good.can", "--json"} << "full" << full;
        QTest::newRow("set to standard output")
            << QStringList{"set", "-", "startupAngle=100"} << "full" << full;
        QTest::newRow("read --out -")
            << QStringList{"read", "--demo", "--out", "-"} << "full" << full;
        QTest::newRow("status --watch")
            << QStringList{"status", "--demo", "--watch"} << "full" << full;
        QTest::newRow("help") << QStringList{"--help"} << "full" << full;
        QTest::newRow("a late error at close") << QStringList{"show", "@good.can"} << "close"
                                               << "Input/output error";
    }
    void outputErrors() {
        QFETCH(QStringList, args);
        QFETCH(QString, sink);
        QFETCH(QString, reason);
        const SettingsImage image = sim::DefaultControllerImage();
        Save(path("good.can"), image);
        SettingsImage other = image;
        settings::Set(other, settings::startupAngle, 100);
        Save(path("other.can"), other);

        QProcess process;
        // Writing to /dev/full always fails for lack of space. Since the output goes to that file
        // and not to a pipe, the Result's output is empty and only the exit code and the error can
        // be checked.
        if (sink == "full") {
            process.setStandardOutputFile("/dev/full");
        } else {
            process.setProcessEnvironment(testsupport::FaultEnvironment("close", "1", EIO));
        }
        process.start(CLI_PATH, WithFolder(args, m_dir.path()));
        // Given to every row, though only the one with "set -" reads it. The image is the same as
        // in good.can.
        process.write(QByteArray(reinterpret_cast<const char*>(image.bytes.data()), 465));
        process.closeWriteChannel();
        const Result result = Finish(process);
        QCOMPARE(result.exitCode, 2);
        QCOMPARE(result.err, "ebikeset-cli: cannot write standard output: " + reason + "\n");
        // set reading "-" and the failed commands must not have touched a file named on the
        // command line.
        QCOMPARE(Load(path("good.can")), image);
    }

    // File names that are not UTF-8 are used byte for byte and shown escaped.
    void nonUtf8Names_data() {
        QTest::addColumn<QString>("command"); // $N the name of a settings file, $M a free one
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("expected");
        QTest::newRow("show") << R"(show "$2/$N")" << 0 << "VT5M2024110701";
        QTest::newRow("diff") << R"(diff "$2/$N" "$2/$N")" << 0 << "The settings are equal.";
        QTest::newRow("set") << R"(set "$2/$N" startupAngle=100)" << 0 << "startupAngle";
        QTest::newRow("read --out") << R"(read --demo --out "$2/$M")" << 0 << "VT-500M";
        QTest::newRow("write") << R"(write "$2/$N" --demo)" << 0 << "holds what was written";
        QTest::newRow("list") << R"(list "$2/$N")" << 0 << "/lat\\xe9.can\n";
        QTest::newRow("missing") << R"(show "$2/$M")" << 2 << "/lat\\xe9-new.can: File not found";
    }
    void nonUtf8Names() {
        QFETCH(QString, command);
        QFETCH(int, exitCode);
        QFETCH(QString, expected);
        // A folder for this row alone, because the number of its entries is checked below.
        QTemporaryDir folder;
        const QByteArray base = QFile::encodeName(folder.path());
        // The byte 0xE9 alone is not valid UTF-8, so a QString cannot carry the name without loss.
        // The paths are kept as std::string and go to the settings library as bytes.
        const std::string name = (base + "/lat\xe9.can").toStdString();
        const std::string fresh = (base + "/lat\xe9-new.can").toStdString();
        settings::SaveSettingsFile(name, sim::DefaultControllerImage());

        // printf builds the names inside the shell, where octal 351 is the byte 0xE9. exec
        // replaces the shell by the tool, so the exit code and the output seen here are the tool's
        // own.
        const Result result = RunScript(
            R"(N=$(printf 'lat\351.can'); M=$(printf 'lat\351-new.can'); exec "$1" )" + command,
            folder.path());
        QCOMPARE(result.exitCode, exitCode);
        QVERIFY2((result.out + result.err).contains(expected), qPrintable(result.out + result.err));
        // The files are the ones named, not names made of replacement characters.
        const auto entries = std::filesystem::directory_iterator(base.toStdString());
        // Just one entry, or two after read has written its new file. A tool that had turned the
        // bad byte into a replacement character would have left an additional file under another
        // name.
        QCOMPARE(std::distance(begin(entries), end(entries)), command.contains("read") ? 2 : 1);
        SettingsImage image;
        settings::LoadSettingsFile(name, image);
        QCOMPARE(settings::Get(image, settings::startupAngle),
                 std::uint16_t(command.startsWith("set") ? 100 : 90));
        if (command.contains("read")) {
            settings::LoadSettingsFile(fresh, image);
            QCOMPARE(image, sim::DefaultControllerImage());
        }
        // Must come after the checks that load the files. Left in place, these entries would keep
        // the temporary folder from being removed.
        std::filesystem::remove(name); // QTemporaryDir cannot name it
        std::filesystem::remove(fresh);
    }

    // A controller text holding ESC, BEL, CR, BS, DEL and a C1 byte never reaches the terminal raw:
    // escaped as \xHH in text, as \u00HH in JSON, which still gives the text back.
    void controlCharacters_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("show") << QStringList{"show", "@hostile.can"};
        QTest::newRow("show --json") << QStringList{"show", "@hostile.can", "--json"};
        QTest::newRow("diff") << QStringList{"diff", "@good.can", "@hostile.can"};
        QTest::newRow("diff --json") << QStringList{"diff", "@good.can", "@hostile.can", "--json"};
        QTest::newRow("list") << QStringList{"list", "@hostile.can"};
        QTest::newRow("list --json") << QStringList{"list", "@hostile.can", "--json"};
        QTest::newRow("read") << QStringList{"read", "--device"};
        QTest::newRow("read --json") << QStringList{"read", "--json", "--device"};
        QTest::newRow("write, other model") << QStringList{"write", "@good.can", "--device"};
    }
    void controlCharacters() {
        QFETCH(QStringList, args);
        // The length is given because it makes the count of bytes explicit: M, ESC, three
        // characters, BEL, CR, BS, DEL, 0x9B and a backslash are 11. The sequence would clear the
        // screen if it reached a terminal unescaped.
        const QByteArray text("M\x1b[2J\x07\r\x08\x7f\x9b\\", 11);
        const SettingsImage hostile =
            WithText(sim::DefaultControllerImage(), settings::modelName, text);
        Save(path("hostile.can"), hostile);
        Save(path("good.can"), sim::DefaultControllerImage());
        // Started only for rows whose last argument is --device. The path is added after it, which
        // is why those rows end with the option without its value.
        std::unique_ptr<SimProcess> sim;
        if (args.last() == "--device") {
            sim = std::make_unique<SimProcess>(QStringList{"--image", path("hostile.can")});
            args << sim->device();
        }

        const Result result = RunCli(WithFolder(args, m_dir.path()));
        const QByteArray all = result.raw + result.err.toUtf8();
        // The commands may end differently: diff finds a difference and ends with 1, and write
        // refuses because the models do not match. In these cases too the text is printed, and
        // that is what the row is about.
        QVERIFY2(result.exitCode == 0 || result.exitCode == 1 || args[0] == "write",
                 qPrintable(result.err));
        QVERIFY2(!HasRawControlCharacter(all), all.constData());
        if (!args.contains("--json")) {
            // The backslash of the text is itself doubled. Otherwise a text that holds the
            // characters \x1b could not be told from one that holds the ESC byte.
            QVERIFY2(all.contains(R"(M\x1b[2J\x07\x0d\x08\x7f\x9b\\)"), all.constData());
            return;
        }
        // list prints one JSON object for each line, so the first line is parsed alone. The other
        // commands print a single document.
        const QJsonObject json =
            QJsonDocument::fromJson(args[0] == "list" ? result.raw.split('\n')[0] : result.raw)
                .object();
        const QJsonValue value =
            args[0] == "diff" ? json["fields"].toArray()[0].toObject()["new"] : json["modelName"];
        // JSON must give the original characters back. Latin-1 maps each byte to the character
        // with the same number, so 0x9B is compared as U+009B.
        QCOMPARE(value.toString(), QString::fromLatin1(text));
    }

    void readSucceeds_data() {
        // Options for the simulator: noise between the frames, or delivery in small pieces, both
        // of which the tool has to put together again. The word "demo" is no option but tells the
        // test to use the tool's own simulated debugger.
        QTest::addColumn<QStringList>("simArgs");
        QTest::newRow("clean") << QStringList{};
        QTest::newRow("garbage") << QStringList{"--garbage"};
        QTest::newRow("chunks") << QStringList{"--chunks", "5"};
        QTest::newRow("garbage in chunks") << QStringList{"--garbage", "--chunks", "11"};
        QTest::newRow("demo") << QStringList{"demo"};
    }
    void readSucceeds() {
        QFETCH(QStringList, simArgs);
        const QString out = path("read.can");
        // Without this, the file of the row before could satisfy the comparison although this read
        // wrote nothing.
        QFile::remove(out);
        QStringList args{"read", "--out", out, "--json"};
        std::unique_ptr<SimProcess> sim;
        if (simArgs == QStringList{"demo"}) {
            args << "--demo";
        } else {
            sim = std::make_unique<SimProcess>(simArgs);
            QVERIFY(!sim->device().isEmpty());
            args << "--device=" + sim->device(); // the joined form
        }

        const Result result = RunCli(args);
        QVERIFY2(result.exitCode == 0, qPrintable(result.err));
        // The whole image is compared, so a byte lost or taken from the noise shows even where no
        // setting lies.
        QCOMPARE(Load(out), sim::DefaultControllerImage());
        const QJsonObject json = QJsonDocument::fromJson(result.out.toUtf8()).object();
        QCOMPARE(json.value("hardwareVersion").toString(), QStringLiteral("HW-V2.1"));
        QCOMPARE(json.value("wheelSize").toString(), QStringLiteral("27.5"));
    }

    // Through --port: the executable's own eBikeSet.ini names the device, as for the window.
    void readThroughPortNumber() {
        SimProcess sim({});
        QVERIFY(!sim.device().isEmpty());
        QTemporaryDir exeDir;
        // The tool is copied because it looks for eBikeSet.ini beside its own executable. With a
        // folder of its own the test can provide that file without touching the build folder.
        const QString exe = exeDir.filePath("ebikeset-cli");
        QVERIFY(QFile::copy(QStringLiteral(CLI_PATH), exe));
        QFile ini(exeDir.filePath("eBikeSet.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Uart]\nPort=7\n[Ports]\nCOM7=" + sim.device().toLocal8Bit() + "\n");
        // Closing writes out what QFile still holds in its buffer, so the file is complete before
        // the tool is started.
        ini.close();

        const Result result = RunCli({"read", "--port", "7"}, exe);
        QVERIFY2(result.exitCode == 0, qPrintable(result.err));
        QVERIFY(result.out.contains("VT5M2024110701"));
    }

    void readFails_data() {
        // The words "nobody" and "none" are no options of the simulator. The first stands for a
        // pty on which nothing ever answers, the second for a path that does not exist.
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<QString>("message");
        QTest::newRow("not linked")
            << QStringList{"--not-linked"} << "the debugger is not linked to the controller";
        QTest::newRow("offline") << QStringList{"--offline"} << "the controller is off line";
        QTest::newRow("missing object")
            << QStringList{"--missing", "0x6010"}
            << "did not complete within 1 s: missing assistBlock (0x6010)";
        QTest::newRow("corrupt object")
            << QStringList{"--corrupt", "0x6002"} << "missing modelName (0x6002)";
        // Nine responses, but one object three times and another never: not complete.
        QTest::newRow("nine responses, one object missing")
            << QStringList{"--missing", "0x6011", "--repeat", "0x6010", "--repeat-times", "3"}
            << "did not complete within 1 s: missing systemBlock (0x6011)";
        // The line is closed after 100 bytes, in the middle of the answers. The error must speak
        // of the removal at once and not of a time-out.
        QTest::newRow("unplugged mid-read")
            << QStringList{"--hangup-after", "100"} << "the debugger was removed";
        QTest::newRow("nobody answers")
            << QStringList{"nobody"} << "no status frame from the debugger on";
        QTest::newRow("no such device")
            << QStringList{"none"}
            << "cannot open /nonexistent/tty: There is no device /nonexistent/tty.";
    }
    void readFails() {
        QFETCH(QStringList, simArgs);
        QFETCH(QString, message);
        const QString out = path("failed.can");
        QFile::remove(out);

        std::unique_ptr<SimProcess> sim;
        // Stays closed in rows that do not use it, and its master is tested for 0 or more before
        // it is closed below.
        sim::Pty silent;
        QString device;
        if (simArgs == QStringList{"nobody"}) {
            silent = sim::OpenPty();
            device = QString::fromStdString(silent.slavePath);
        } else if (simArgs == QStringList{"none"}) {
            device = "/nonexistent/tty";
        } else {
            sim = std::make_unique<SimProcess>(simArgs);
            device = sim->device();
        }
        QVERIFY(!device.isEmpty());

        // One second is enough for the simulator to answer and keeps the rows that end in a
        // time-out short. It is also the number expected in their messages.
        const Result result = RunCli({"read", "--device", device, "--timeout", "1", "--out", out});
        // Closed before the checks, because a failing check returns from the function and would
        // leave the descriptor open for the rest of the tests.
        if (silent.master >= 0) {
            ::close(silent.master);
        }
        QCOMPARE(result.exitCode, 3);
        QVERIFY2(result.err.contains(message), qPrintable(result.err));
        QCOMPARE(result.err.count('\n'), 1);
        QVERIFY(result.out.isEmpty());
        // A failed read must not leave a partial file, which could later be taken for a
        // controller's settings.
        QVERIFY(!QFile::exists(out));
    }

    // A read that times out says what arrived: bytes, frames dropped and why, bytes skipped.
    void timeOutSaysWhatArrived_data() {
        // Builds the byte streams for the counters in the message, so that each number can be
        // foretold.
        QTest::addColumn<QStringList>("simArgs"); // empty: a raw peer sends peerBytes
        QTest::addColumn<QByteArray>("peerBytes");
        QTest::addColumn<QString>("pattern");
        QByteArray noise(100, '\0');
        for (int i = 0; i < noise.size(); ++i) {
            // The values are 0 to 99, all below 0x7E with which the status frame begins, so none
            // of them can look like the start of a frame.
            noise[i] = char(i); // no start byte among them
        }
        const QByteArray status = QByteArray::fromHex("7E1F0501A55A0A2E01DA");
        // Takes only the first 8 of the 10 bytes and changes the last of them, so the frame is
        // refused at its header. The other one keeps a good header and has a wrong last byte.
        QByteArray badHeader = status.left(8);
        badHeader[7] = char(badHeader[7] + 1);
        QByteArray badChecksum = status;
        badChecksum[9] = char(badChecksum[9] ^ 0x01);
        QTest::newRow("silent peer")
            << QStringList{} << QByteArray()
            << R"(no status frame from the debugger on \S+ within 1 s: 0 bytes received, 0 frames )"
               R"(with a bad checksum, 0 with a bad header, 0 bytes skipped\n$)";
        // The noise is 100 bytes, the bad header 8 and the bad checksum 10, together 118 received.
        // Skipped are 100 + 8 = 108: the frame with the bad checksum is counted as a dropped frame
        // and not among the skipped bytes.
        QTest::newRow("garbage only")
            << QStringList{} << noise + badHeader + badChecksum
            << R"(no status frame from the debugger on \S+ within 1 s: 118 bytes received, 1 frame )"
               R"(with a bad checksum, 1 with a bad header, 108 bytes skipped\n$)";
        // The simulator sends status frames in between, so how many bytes arrive depends on
        // timing. Only the one bad checksum is certain, and the pattern leaves the other counts
        // open except that some bytes must have come.
        QTest::newRow("corrupted response")
            << QStringList{"--corrupt", "0x6002"} << QByteArray()
            << R"(did not complete within 1 s: missing modelName \(0x6002\); [1-9][0-9]* bytes )"
               R"(received, 1 frame with a bad checksum, [0-9]+ with a bad header, [0-9]+ bytes )"
               R"(skipped\n$)";
    }
    void timeOutSaysWhatArrived() {
        QFETCH(QStringList, simArgs);
        QFETCH(QByteArray, peerBytes);
        QFETCH(QString, pattern);
        std::unique_ptr<SimProcess> sim;
        std::unique_ptr<RawPeer> peer;
        QString device;
        if (simArgs.isEmpty()) {
            // The peer must live until the tool has ended, so it is held outside this block. Its
            // destructor joins the thread at the end of the function.
            peer = std::make_unique<RawPeer>(peerBytes);
            device = peer->device();
        } else {
            sim = std::make_unique<SimProcess>(simArgs);
            device = sim->device();
        }
        QVERIFY(!device.isEmpty());
        const Result result = RunCli({"read", "--device", device, "--timeout", "1"});
        QCOMPARE(result.exitCode, 3);
        QVERIFY2(result.err.contains(QRegularExpression(pattern)), qPrintable(result.err));
        QCOMPARE(result.err.count('\n'), 1);
    }

    // The full way of a write: the image is adjusted, sent, committed and read back, and the
    // simulator's committed image must equal what PrepareWrite makes of the file.
    void writeIsVerified() {
        const SettingsImage file = EditedImage();
        const SettingsImage prepared = settings::PrepareWrite(file);
        // If the adjustments changed nothing, the comparison at the end could not tell a tool that
        // prepares the image from one that sends the file as it is.
        QVERIFY(prepared != file); // the window's adjustments have something to do
        Save(path("edited.can"), file);
        const QString committed = path("committed.can");
        QFile::remove(committed);

        SimProcess sim({"--save-committed", committed});
        QVERIFY(!sim.device().isEmpty());
        const Result result = RunCli({"write", path("edited.can"), "--device", sim.device()});
        QVERIFY2(result.exitCode == 0, qPrintable(result.err + result.out));
        QVERIFY(result.out.contains("startupAngle"));
        QVERIFY(result.out.contains("holds what was written"));
        // The simulator saves its image while ending, so it has to be stopped before the file is
        // loaded.
        sim.finish();
        QCOMPARE(Load(committed), prepared);
    }

    // The simulator ignores one block, which a read-back would report with exit code 4. With
    // --no-verify the tool ends with 0 and says nothing of a read-back, while the other blocks are
    // committed all the same.
    void writeWithoutVerify() {
        Save(path("edited.can"), EditedImage());
        const QString committed = path("committed-nv.can");
        SimProcess sim({"--save-committed", committed, "--ignore-write", "0x6011"});
        const Result result =
            RunCli({"write", path("edited.can"), "--device", sim.device(), "--no-verify"});
        QVERIFY2(result.exitCode == 0, qPrintable(result.err));
        QVERIFY(!result.out.contains("Read back"));
        sim.finish();
        // The writes that were taken were committed.
        const SettingsImage held = Load(committed);
        const SettingsImage prepared = settings::PrepareWrite(EditedImage());
        // The file asks for 200 and the adjustments limit it to 180, so this shows both that the
        // block was taken and that it was adjusted before it was sent.
        QCOMPARE(settings::Get(held, settings::startupAngle), std::uint16_t(180));
        QCOMPARE(settings::Get(held, settings::levelAcceleration, 1),
                 settings::Get(prepared, settings::levelAcceleration, 1));
    }

    // One of the blocks is not taken by the controller, and the read-back has to name exactly what
    // differs in it, the wanted value first and the held one after it.
    void writeFindsDifferences() {
        Save(path("edited.can"), EditedImage());
        SimProcess sim({"--ignore-write", "0x6010"});
        const Result result = RunCli({"write", path("edited.can"), "--device", sim.device()});
        QCOMPARE(result.exitCode, 4);
        QVERIFY2(result.err.contains("verification failed"), qPrintable(result.err));
        // The output lists the planned changes before this point, among them the startup angle.
        // Cutting it off there is what makes the checks for absent names below mean something.
        const QString report = result.out.mid(result.out.indexOf("Read back"));
        QVERIFY2(report.contains(QRegularExpression(R"(levelAcceleration\[1\]\s+6\s+1\n)")),
                 qPrintable(report));
        // 500 is the adjusted form of the 600 in the file, and 200 is what the controller still
        // holds. The comparison is with what was sent and not with the file.
        QVERIFY(report.contains(QRegularExpression(R"(rampCurve2\s+500\s+200\n)")));
        // The byte that EditedImage sets to 0x11 at offset 310 belongs to no setting, yet it was
        // sent and must be reported when it did not arrive.
        QVERIFY(report.contains("offsets: 310"));
        // The startup angle travels in a block of its own that the simulator did take, so it may
        // not appear among the differences.
        QVERIFY(!report.contains("startupAngle"));
        QVERIFY(!report.contains("levelSpeedLimit"));
    }

    // Numbers read and shown the same whatever the user's locale.
    void locales_data() {
        // These locales differ in the decimal sign, the grouping or the digits themselves, which
        // is where output made with the user's locale would change.
        QTest::addColumn<QString>("locale");
        QTest::newRow("C") << "C";
        QTest::newRow("de_DE") << "de_DE.UTF-8";
        QTest::newRow("ar_EG") << "ar_EG.UTF-8";
        QTest::newRow("fa_IR") << "fa_IR.UTF-8";
        QTest::newRow("zh_CN") << "zh_CN.UTF-8";
    }
    void locales() {
        QFETCH(QString, locale);
        SettingsImage image = sim::DefaultControllerImage();
        // 1234 is shown as 12.34. The simulator's value is replaced so that both a digit and the
        // decimal point are checked in the output of show.
        settings::Set(image, settings::reductionRatio, 1234);
        Save(path("locale.can"), image);
        const Result set = RunCli(
            {"set", path("locale.can"), "wheelSize=28", "speedLimit=31", "circumference=2300 mm"},
            CLI_PATH, {}, locale);
        QVERIFY2(set.exitCode == 0, qPrintable(set.err));
        QVERIFY2(set.out.contains(QRegularExpression(R"(speedLimit\s+25.00 km/h\s+31.00 km/h)")),
                 qPrintable(set.out));
        const Result shown = RunCli({"show", path("locale.can")}, CLI_PATH, {}, locale);
        QCOMPARE(shown.exitCode, 0);
        for (const char* text :
             {"31.00 km/h", "Wheel diameter(inch)         28\n", "2300 mm",
              "Reduction Ratio              12.34\n", "Max Current(a)               15 A"}) {
            QVERIFY2(shown.out.contains(text), qPrintable(shown.out));
        }
        // The time-out holds a decimal point, which a parser following a German locale would not
        // accept.
        const Result read = RunCli({"read", "--demo", "--timeout", "2.5"}, CLI_PATH, {}, locale);
        QVERIFY2(read.exitCode == 0, qPrintable(read.err));
    }

    // set: the window's rules; a refusal leaves the file as it was.
    void set_data() {
        // In rows with exit code 0 the expected values are those stored in the file, not those
        // typed. In rows with exit code 2 the first entry is a part of the one error line.
        QTest::addColumn<QStringList>("assignments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("expected"); // FIELD=stored value, or the error
        // Typed in km/h and stored in hundredths, so 30 becomes 3000.
        QTest::newRow("speed limit")
            << QStringList{"speedLimit=30"} << 0 << QStringList{"speedLimit=3000"};
        QTest::newRow("speed limit with unit")
            << QStringList{"speedLimit=32 km/h"} << 0 << QStringList{"speedLimit=3200"};
        QTest::newRow("no limit") << QStringList{"speedLimit=no limit"} << 0
                                  << QStringList{"speedLimit=65535"};
        // The second expectation concerns the neighbour: level 2 keeps its 30, although a write
        // would later raise or keep levels in relation to each other.
        QTest::newRow("level") << QStringList{"levelSpeedLimit[3]=40"} << 0
                               << QStringList{"levelSpeedLimit[3]=40", "levelSpeedLimit[2]=30"};
        // 700 is stored as 700 * 16 = 11200. The circumference of the old wheel would no longer
        // belong to the size, so it is set along with it to 2078.
        QTest::newRow("listed wheel size sets its smallest circumference")
            << QStringList{"wheelSize=700"} << 0
            << QStringList{"wheelSizeCode=11200", "circumference=2078"};
        // One rule with the window's list: a row of one value sets it; a size is a number.
        QTest::newRow("wheel size of one circumference")
            << QStringList{"wheelSize=6"} << 0
            << QStringList{"wheelSizeCode=96", "circumference=445"};
        QTest::newRow("a listed size written otherwise")
            << QStringList{"wheelSize=0700.0"} << 0
            << QStringList{"wheelSizeCode=11200", "circumference=2078"};
        QTest::newRow("wheel size outside the list")
            << QStringList{"wheelSize=30"} << 2
            << QStringList{"wheelSize=30: 30 is not a size of the wheel-size list (6, 7, 8,"};
        // With --force a size outside the list is stored as 26 * 16 + 3 = 419. The list has no
        // circumference for it, so the 2300 of the file stays.
        QTest::newRow("wheel size outside the list, forced")
            << QStringList{"wheelSize=26.3", "--force"} << 0
            << QStringList{"wheelSizeCode=419", "circumference=2300"};
        // An explicit circumference must win over the 2078 that the size would bring, and also
        // when it stands before the size on the command line.
        QTest::newRow("circumference within the new size, given first")
            << QStringList{"circumference=2100", "wheelSize=700"} << 0
            << QStringList{"wheelSizeCode=11200", "circumference=2100"};
        QTest::newRow("several with units")
            << QStringList{"startupAngle=120 degrees", "levelAcceleration[9]=8",
                           "levelCurrentLimit[1]=1 %"}
            << 0
            << QStringList{"startupAngle=120", "levelAcceleration[9]=8", "levelCurrentLimit[1]=1"};
        QTest::newRow("speed above the range")
            << QStringList{"speedLimit=200"} << 2
            << QStringList{"speedLimit=200: takes a whole number from 0 to 199 km/h"};
        QTest::newRow("angle below the range")
            << QStringList{"startupAngle=59"} << 2 << QStringList{"from 60 to 180 degrees"};
        QTest::newRow("fraction") << QStringList{"startupAngle=90.5"} << 2
                                  << QStringList{"from 60 to 180"};
        QTest::newRow("level 10") << QStringList{"levelSpeedLimit[10]=5"} << 2
                                  << QStringList{"levelSpeedLimit[1] to levelSpeedLimit[9]"};
        QTest::newRow("level not named")
            << QStringList{"levelSpeedLimit=5"} << 2 << QStringList{"name a level"};
        QTest::newRow("unknown field")
            << QStringList{"frob=1"} << 2 << QStringList{"unknown field frob"};
        // Messages point at the mistake.
        QTest::newRow("a field misspelt")
            << QStringList{"speedlimt=25"} << 2
            << QStringList{"unknown field speedlimt (did you mean speedLimit?)"};
        QTest::newRow("a unit in capitals")
            << QStringList{"speedLimit=25 KM/H"} << 2
            << QStringList{"speedLimit=25 KM/H: unit 'KM/H': write km/h"};
        QTest::newRow("a unit written otherwise")
            << QStringList{"circumference=2200mm.", "wheelSize=27.5"} << 2
            << QStringList{"unit 'mm.': write mm"};
        QTest::newRow("a comment after the value")
            << QStringList{"speedLimit=25 # EU"} << 2
            << QStringList{"speedLimit=25 # EU: a comment starts a line of its own"};
        QTest::newRow("a wheel size in inches")
            << QStringList{"wheelSize=29 inch"} << 2
            << QStringList{"wheelSize=29 inch: write the size without 'inch'"};
        QTest::newRow("shown only")
            << QStringList{"serialNumber=X"} << 2 << QStringList{"serialNumber is shown only"};
        // The file's wheel size is 27.5, whose circumference runs from 2099 to 2306, so 2400 is
        // refused although no size was given in the command.
        QTest::newRow("circumference beyond the wheel size")
            << QStringList{"circumference=2400"} << 2 << QStringList{"from 2099 to 2306 mm"};
        QTest::newRow("wheel size not a number")
            << QStringList{"wheelSize=abc"} << 2
            << QStringList{"'abc' is not a valid floating point value"};
        QTest::newRow("no value") << QStringList{"startupAngle"} << 2
                                  << QStringList{"expected FIELD=VALUE"};
        // The first assignment is valid, the second is not. Nothing may be written then, which
        // set() checks by comparing the file with its state before.
        QTest::newRow("the last one refused") << QStringList{"startupAngle=100", "speedLimit=500"}
                                              << 2 << QStringList{"speedLimit=500:"};
        // Both values equal those set() puts into the file beforehand, so the tool has to notice
        // that nothing changes. The empty list of expectations selects that check.
        QTest::newRow("values as they stand")
            << QStringList{"startupAngle=90 degrees", "levelSpeedLimit[2]=30"} << 0
            << QStringList();
    }
    void set() {
        QFETCH(QStringList, assignments);
        QFETCH(int, exitCode);
        QFETCH(QStringList, expected);
        // The starting file has a circumference of 2300 and a level 2 of 30, on which several rows
        // rely. Level 2 has index 1.
        SettingsImage before = sim::DefaultControllerImage();
        settings::Set(before, settings::circumference, 2300);
        settings::Set(before, settings::levelSpeedLimit, 30, 1);
        Save(path("set.can"), before);

        const Result result = RunCli(QStringList{"set", path("set.can")} + assignments);
        QCOMPARE(result.exitCode, exitCode);
        const SettingsImage after = Load(path("set.can"));
        if (exitCode != 0) {
            QCOMPARE(after, before);
            QVERIFY(result.out.isEmpty());
            // One error means one line, and standard output stays empty, so a script never takes a
            // refusal for a result.
            QCOMPARE(result.err.count('\n'), 1);
            QVERIFY2(result.err.contains(expected[0]), qPrintable(result.err));
            return;
        }
        QVERIFY2(result.err.isEmpty(), qPrintable(result.err));
        // Built from the starting image by copying only the fields that the row expects to change.
        // If the file equals it in the end, no other byte was touched.
        SettingsImage changed = before;
        for (const QString& check : expected) {
            // Takes "levelSpeedLimit[3]=40" apart into the name, the level 3 and the value 40. The
            // level is missing for fields with one value, and the index is then 0; otherwise it is
            // the level less one.
            const QRegularExpressionMatch m =
                QRegularExpression(R"(^(\w+)(?:\[(\d)\])?=(\d+)$)").match(check);
            QVERIFY(m.hasMatch());
            for (const settings::Field& field : settings::NumericFields) {
                if (QString::fromLatin1(field.name.data()) == m.captured(1)) {
                    const std::size_t index =
                        m.captured(2).isEmpty() ? 0 : m.captured(2).toUInt() - 1;
                    QCOMPARE(settings::Get(after, field, index), m.captured(3).toUInt());
                    settings::Set(changed, field, settings::Get(after, field, index), index);
                }
            }
        }
        QCOMPARE(after, changed); // nothing else changed
        if (expected.isEmpty()) {
            QCOMPARE(after, before);
            QCOMPARE(result.out, QStringLiteral("No setting changed.\n"));
        } else {
            QVERIFY2(result.out.startsWith("field "), qPrintable(result.out));
        }
    }

    // set as a user other than the file's owner: permission bits count only then, so this
    // runs as "nobody".
    void setAsUnprivilegedUser_data() {
        // The first row gives a folder where anyone may create files, with its sticky bit set, and
        // a file of root's: the tool must refuse and not put a file of its own in its place. In
        // the second the user owns the file but can create nothing beside it, so the change has to
        // go into the existing file.
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<bool>("fileIsTheirs");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("root's file in a folder anyone may write") << 01777 << false << 2;
        QTest::newRow("their file in a folder they cannot write") << 0755 << true << 0;
    }
    void setAsUnprivilegedUser() {
        QFETCH(int, folderMode);
        QFETCH(bool, fileIsTheirs);
        QFETCH(int, exitCode);
        const passwd* nobody = ::getpwnam("nobody");
        const group* nogroup = ::getgrnam("nogroup");
        // Changing the user needs root, and permission bits do not hold root back. Without these
        // conditions the rows could only test the wrong thing, so they are skipped.
        if (::geteuid() != 0 || nobody == nullptr || nogroup == nullptr ||
            QStandardPaths::findExecutable("setpriv").isEmpty()) {
            QSKIP("needs root, the user nobody and setpriv to act as another user");
        }
        QTemporaryDir shop;
        const QByteArray file = QFile::encodeName(shop.filePath("bike.can"));
        Save(shop.filePath("bike.can"), sim::DefaultControllerImage());
        if (fileIsTheirs) {
            QCOMPARE(::chown(file.constData(), nobody->pw_uid, nogroup->gr_gid), 0);
        }
        QCOMPARE(::chmod(file.constData(), 0644), 0);
        // QTemporaryDir makes its folder for the owner alone. Both modes of the rows let other
        // users enter it, without which the file could not even be found.
        QCOMPARE(::chmod(QFile::encodeName(shop.path()).constData(), mode_t(folderMode)), 0);

        // setpriv is the program and the tool's path one of its arguments. The groups are cleared
        // as well, since a group kept from root could still grant access.
        const Result result =
            RunCli({"--reuid=nobody", "--regid=nogroup", "--clear-groups", CLI_PATH, "set",
                    shop.filePath("bike.can"), "startupAngle=120"},
                   "setpriv");
        QVERIFY2(result.exitCode == exitCode, qPrintable(result.err));
        struct stat after {};
        QCOMPARE(::stat(file.constData(), &after), 0);
        // A change made by replacing the file would leave it with the user who ran the tool. The
        // owner must be the one it had before: nobody in one row and root, which is 0, in the
        // other.
        QCOMPARE(after.st_uid, fileIsTheirs ? nobody->pw_uid : 0u);
        QCOMPARE(settings::Get(Load(shop.filePath("bike.can")), settings::startupAngle),
                 std::uint16_t(exitCode == 0 ? 120 : 90));
        if (exitCode != 0) {
            QVERIFY2(result.err.contains("bike.can: File access denied"), qPrintable(result.err));
        }
    }

    // set locks the file for its read-modify-write: two at once both keep their change, a save
    // that replaced the file meanwhile is noticed, and a lock held too long is named.
    void setLocks_data() {
        // The word selects the course of the test: "set" runs two commands against each other,
        // "save" replaces the file while the lock is held, and "forever" does not let go of the
        // lock.
        QTest::addColumn<QString>("holder"); // who else has the file: "set", "save", "forever"
        QTest::addColumn<int>("exitCode");
        QTest::newRow("two at once") << "set" << 0;
        QTest::newRow("a save replaced the file while set waited") << "save" << 0;
        QTest::newRow("held too long") << "forever" << 2;
    }
    void setLocks() {
        QFETCH(QString, holder);
        QFETCH(int, exitCode);
        const QString file = path("locked.can");
        const QStringList angle{"set", file, "startupAngle=100"};
        const QStringList level{"set", file, "levelSpeedLimit[1]=50"};
        SettingsImage both = sim::DefaultControllerImage();
        settings::Set(both, settings::startupAngle, 100);
        settings::Set(both, settings::levelSpeedLimit, 50, 0);
        const auto lock = [](const QString& name) {
            // flock belongs to the open file, and a child that inherited the descriptor would
            // share the lock. O_CLOEXEC keeps the tool started below from getting it, so closing
            // it here really releases it. A failure gives -1.
            const int fd = ::open(QFile::encodeName(name).constData(), O_RDONLY | O_CLOEXEC);
            return fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? fd : -1;
        };
        // The state of the file the path names right now, while a set may be waiting.
        const auto settled = [&](const SettingsImage& expected) {
            // Gives a waiting set 0.7 seconds in which it could wrongly write. The file still
            // being as expected after that shows that it respects the lock.
            QTest::qWait(700);
            return Load(file) == expected;
        };

        if (holder == "set") {
            // Without the lock one change was lost in most rounds.
            for (int round = 0; round < 20; ++round) {
                // Each round begins with the same file, and the two commands change different
                // fields. If both read it before either writes, the later one would undo the
                // other's change, and only an image with both changes passes.
                Save(file, sim::DefaultControllerImage());
                QProcess first;
                QProcess second;
                first.start(CLI_PATH, angle);
                second.start(CLI_PATH, level);
                QCOMPARE(Finish(first).exitCode, 0);
                QCOMPARE(Finish(second).exitCode, 0);
                QVERIFY2(Load(file) == both, qPrintable(QString("round %1").arg(round)));
            }
            return;
        }

        Save(file, sim::DefaultControllerImage());
        // Taken before the tool starts, so the command has to wait from the beginning.
        const int held = lock(file);
        QVERIFY(held >= 0);
        QProcess set;
        set.start(CLI_PATH, angle);
        QVERIFY(settled(sim::DefaultControllerImage()));
        if (holder == "save") {
            // As a save does: a new file renamed over the name, locked before the old lock ends.
            SettingsImage saved = sim::DefaultControllerImage();
            settings::Set(saved, settings::levelSpeedLimit, 50, 0);
            Save(path("new.can"), saved);
            // The rename puts a new file under the name, while the lock the tool waits for belongs
            // to the old one. A tool that went on with the old file would write where nobody looks
            // any more.
            QVERIFY(std::rename(QFile::encodeName(path("new.can")).constData(),
                                QFile::encodeName(file).constData()) == 0);
            // Locked before the old lock is released. Otherwise the tool could wake up and change
            // the new file before the next check has looked at it.
            const int heldNew = lock(file);
            QVERIFY(heldNew >= 0);
            ::close(held);
            QVERIFY(settled(saved)); // set waits for the new file's lock
            ::close(heldNew);
            const Result result = Finish(set);
            QVERIFY2(result.exitCode == exitCode, qPrintable(result.err));
            // The change of the save and that of set are both there, so set read the new file
            // again after its wait instead of writing what it had read from the old one.
            QCOMPARE(Load(file), both);
            return;
        }
        // The tool gives up after 10 seconds, well inside the 30 seconds that Finish allows.
        const Result result = Finish(set);
        ::close(held);
        QCOMPARE(result.exitCode, exitCode);
        // The lock is held by this test, so the message must name the test's own program and
        // process number.
        QCOMPARE(result.err, QStringLiteral("ebikeset-cli: %1: File locked: held by tst_cli "
                                            "(process %2) for more than 10 s\n")
                                 .arg(file)
                                 .arg(::getpid()));
        QCOMPARE(Load(file), sim::DefaultControllerImage());
    }

    // list: newest first, the time in a copy's name or of the last change; files that are no
    // settings files named on stderr (no wait on a FIFO) while the others are listed.
    void list_data() {
        // The serial numbers are single letters that list() writes into its files, so the order of
        // the output can be read off directly. The number of errors is the number of lines on
        // standard error.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("serials"); // in the order listed
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<int>("errors");
        QTest::addColumn<QString>("reason"); // of one of them
        const QString fifo = "fifo.can: Not a regular file";
        const QString tooLong = "long.can: 466 bytes; a settings file is exactly 465 bytes";
        // The three errors are the short file, the long file and the FIFO. notes.txt is a valid
        // settings file under another ending and must appear neither in the list nor among the
        // errors.
        QTest::newRow("folder") << QStringList{"list", "@archive"}
                                << QStringList{"E", "C", "B", "A", "D"} << 2 << 3 << fifo;
        QTest::newRow("folder as JSON")
            << QStringList{"list", "@archive", "--json"} << QStringList{"E", "C", "B", "A", "D"}
            << 2 << 3 << tooLong;
        QTest::newRow("files") << QStringList{"list", "@archive/other.can",
                                              "@archive/Temp20240301 101500.can"}
                               << QStringList{"A", "D"} << 0 << 0 << QString();
        QTest::newRow("a FIFO named")
            << QStringList{"list", "@archive/fifo.can", "@archive/other.can"} << QStringList{"D"}
            << 2 << 1 << fifo;
        QTest::newRow("a long file named")
            << QStringList{"list", "@archive/long.can", "@archive/other.can"} << QStringList{"D"}
            << 2 << 1 << tooLong;
    }
    void list() {
        QFETCH(QStringList, args);
        QFETCH(QStringList, serials);
        QFETCH(int, exitCode);
        QFETCH(int, errors);
        QFETCH(QString, reason);
        QTemporaryDir archive;
        // Writes a valid file whose serial number is the given letter, by which the rows recognise
        // it.
        const auto copy = [&](const QString& name, const char* serial) {
            Save(archive.filePath(name),
                 WithText(sim::DefaultControllerImage(), settings::serialNumber, serial));
        };
        copy("Temp20240301 101500.can", "A");
        copy("Temp20240302 090000.can", "B");
        // B and C carry the same second in their names, and the -2 marks the later one, so C has
        // to stand before B. E is ten seconds newer than both and comes first.
        copy("Temp20240302 090000-2.can", "C");
        copy("Temp20240302 090010.can", "E"); // newer by seconds only, its name sorts after
        copy("other.can", "D");
        QFile old(archive.filePath("other.can"));
        QVERIFY(old.open(QIODevice::ReadWrite));
        // other.can has no time in its name, so its last change counts. It is set to a fixed date,
        // older than the times in the names, which puts D at the end.
        QVERIFY(old.setFileTime(QDateTime(QDate(2023, 1, 1), QTime(12, 0)),
                                QFileDevice::FileModificationTime));
        old.close();
        Save(archive.filePath("notes.txt"), sim::DefaultControllerImage());
        QFile shortFile(archive.filePath("short.can"));
        QVERIFY(shortFile.open(QIODevice::WriteOnly));
        shortFile.write("short");
        shortFile.close();
        QFile longFile(archive.filePath("long.can"));
        QVERIFY(longFile.open(QIODevice::WriteOnly));
        longFile.write(QByteArray(466, 'x'));
        longFile.close();
        QCOMPARE(::mkfifo(QFile::encodeName(archive.filePath("fifo.can")).constData(), 0644), 0);

        // The rows speak of "@archive", which WithFolder turns into the folder followed by
        // "/archive". The second replacement takes that part away again, so the names lead
        // straight into the temporary folder.
        const Result result =
            RunCli(WithFolder(args, archive.path())
                       .replaceInStrings(archive.path() + "/archive", archive.path()));
        QVERIFY2(result.exitCode == exitCode, qPrintable(result.err));
        QCOMPARE(result.err.count('\n'), errors);
        QVERIFY2(result.err.contains(reason), qPrintable(result.err));
        const QStringList lines = result.out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), serials.size());
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString expectedTime = serials[i] == "A"   ? "2024-03-01 10:15:00"
                                         : serials[i] == "D" ? "2023-01-01 12:00:00"
                                         : serials[i] == "E" ? "2024-03-02 09:00:10"
                                                             : "2024-03-02 09:00:00";
            if (args.contains("--json")) {
                const QJsonObject json = QJsonDocument::fromJson(lines[i].toUtf8()).object();
                QCOMPARE(json["serialNumber"].toString(), serials[i]);
                QCOMPARE(json["time"].toString(), expectedTime);
                QCOMPARE(json["modelName"].toString(), QStringLiteral("VT-500M"));
                QCOMPARE(json["hardwareVersion"].toString(), QStringLiteral("HW-V2.1"));
                QCOMPARE(json["softwareVersion"].toString(), QStringLiteral("SW-V1.6.3"));
                QVERIFY(json["path"].toString().startsWith(archive.path() + '/'));
                continue;
            }
            // The columns are separated by at least two spaces. The time and the names of the
            // copies contain single spaces and so stay in one piece.
            const QStringList columns = lines[i].split(QRegularExpression("  +"));
            QCOMPARE(columns.mid(0, 5),
                     (QStringList{expectedTime, "VT-500M", serials[i], "HW-V2.1", "SW-V1.6.3"}));
            QVERIFY(columns.value(5).startsWith(archive.path() + '/'));
        }
    }

    // Without arguments: the automatic copies where the window keeps them, beside a program in
    // a folder the user may write, else in the user's data folder (an installed copy, run as
    // another user than the folder's owner); none yet is said on standard error.
    void listDefaultsToAutomaticCopies_data() {
        // The second column says how far the folder of copies exists: not at all, empty, or with
        // one copy. The first says whether the program stands in a folder its user cannot write
        // to.
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QString>("copies"); // "none" (no folder), "empty" or "one"
        QTest::addColumn<QString>("err");    // @: the copies' folder
        QTest::newRow("beside the program, none") << false << "none"
                                                  << "no automatic copies yet: @ does not exist";
        QTest::newRow("beside the program") << false << "one"
                                            << "";
        QTest::newRow("installed, none") << true << "none"
                                         << "no automatic copies yet: @ does not exist";
        QTest::newRow("installed, an empty folder") << true << "empty"
                                                    << "no automatic copies yet in @";
        QTest::newRow("installed") << true << "one"
                                   << "";
    }
    void listDefaultsToAutomaticCopies() {
        QFETCH(bool, installed);
        QFETCH(QString, copies);
        QFETCH(QString, err);
        QTemporaryDir scratch;
        // The folder is private to its owner at first. It is opened for reading so that the tool
        // can be started from it as another user.
        QCOMPARE(::chmod(QFile::encodeName(scratch.path()).constData(), 0755), 0);
        const QString program = scratch.filePath("usr/bin");
        const QString home = scratch.filePath("home");
        QVERIFY(QDir().mkpath(program) && QDir().mkpath(home));
        const QString exe = program + "/ebikeset-cli";
        QVERIFY(QFile::copy(QStringLiteral(CLI_PATH), exe));
        // Where the copies are expected: in the user's data folder for the installed program, else
        // beside it. The same path is put into the expected message.
        const QString folder = installed ? home + "/.local/share/ebikeset/Temp" : program + "/Temp";
        if (copies != "none") {
            QVERIFY(QDir().mkpath(folder));
        }
        if (copies == "one") {
            Save(folder + "/Temp20240101 080000.can", sim::DefaultControllerImage());
        }

        QStringList command{exe, "list"};
        // The write permission has to come back, or the temporary folder could not be removed. The
        // guard is declared after that folder and therefore runs before its removal, and on a
        // skipped or failed test as well.
        const auto writable = qScopeGuard([&] {
            QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });
        if (installed) {
            // Takes the write permission from the program's folder, which makes the copy look like
            // an installed one.
            QCOMPARE(::chmod(QFile::encodeName(program).constData(), 0555), 0);
            // Root can write in spite of the mode, so the program has to run as another user for
            // the folder to count as not writable. That user must own the home folder.
            if (::geteuid() == 0) {
                const passwd* nobody = ::getpwnam("nobody");
                if (nobody == nullptr || QStandardPaths::findExecutable("setpriv").isEmpty()) {
                    QSKIP("needs the user nobody and setpriv to act as another user");
                }
                QCOMPARE(
                    ::chown(QFile::encodeName(home).constData(), nobody->pw_uid, nobody->pw_gid),
                    0);
                command =
                    QStringList{"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"} +
                    command;
            }
        }
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // HOME alone should decide where the data folder is. The two XDG variables would take
        // precedence over it and lead to the tester's own folders, so they are removed.
        env.insert("HOME", home);
        env.remove("XDG_DATA_HOME");
        env.remove("XDG_CONFIG_HOME");
        process.setProcessEnvironment(env);
        process.start(command.first(), command.mid(1));
        const Result listed = Finish(process);
        QCOMPARE(listed.exitCode, 0);
        if (copies != "one") {
            QVERIFY2(listed.out.isEmpty(), qPrintable(listed.out));
            // Having no copies yet is no error: the exit code is 0 and standard output stays
            // empty, and the remark goes to standard error.
            QCOMPARE(listed.err, "ebikeset-cli: " + err.replace('@', folder) + '\n');
            return;
        }
        QVERIFY2(listed.err.isEmpty(), qPrintable(listed.err));
        QCOMPARE(listed.out, "2024-01-01 08:00:00  VT-500M  VT5M2024110701  HW-V2.1  SW-V1.6.3  " +
                                 folder + "/Temp20240101 080000.can\n");
    }

    // JSON carries a file's real path; one that is not UTF-8 also its bytes in hexadecimal.
    void listJsonPaths_data() {
        // The name is given as bytes, since the last row cannot be written as text. Its two bad
        // bytes each show as the replacement character, from which the real name could not be
        // recovered.
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("shown");  // the path member, after the folder
        QTest::addColumn<bool>("withBytes"); // a path_bytes member
        QTest::newRow("backslash") << QByteArray("back\\slash.can") << "back\\slash.can" << false;
        QTest::newRow("quote and tab") << QByteArray("a\"b\tc.can") << "a\"b\tc.can" << false;
        QTest::newRow("UTF-8") << QByteArray("caf\xc3\xa9.can") << "caf\u00e9.can" << false;
        QTest::newRow("not UTF-8")
            << QByteArray("bad\xff\xfe 87650.can") << "bad\ufffd\ufffd 87650.can" << true;
    }
    void listJsonPaths() {
        QFETCH(QByteArray, name);
        QFETCH(QString, shown);
        QFETCH(bool, withBytes);
        QTemporaryDir folder;
        const QByteArray file = QFile::encodeName(folder.path()) + '/' + name;
        settings::SaveSettingsFile(file.toStdString(), sim::DefaultControllerImage());
        const Result result = RunCli({"list", folder.path(), "--json"});
        std::filesystem::remove(file.toStdString()); // the temporary folder cannot name it
        QCOMPARE(result.exitCode, 0);
        // One file gives one line, also when its name holds a quote or a tab, which must be
        // escaped within the JSON.
        QCOMPARE(result.raw.count('\n'), 1);
        const QJsonObject json = QJsonDocument::fromJson(result.raw).object();
        QCOMPARE(json["path"].toString(), folder.path() + '/' + shown);
        QCOMPARE(json.contains("path_bytes"), withBytes);
        if (withBytes) {
            // The hexadecimal text covers the full path with its folder and not only the name, so
            // it can be used to open the file.
            QCOMPARE(json["path_bytes"].toString().toLatin1(), file.toHex());
        }
    }

    // status: what the debugger reports, once; exit 3 when nothing arrives.
    void status_data() {
        // The controller being off line or not linked is a finding and ends with 0. Only silence
        // of the debugger is an error and ends with 3.
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<bool>("json");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("expected");
        QTest::newRow("linked") << QStringList{} << false << 0
                                << "debugger linked: yes, controller on line: yes, busy: no\n";
        QTest::newRow("not linked") << QStringList{"--not-linked"} << false << 0
                                    << "debugger linked: no, controller on line: yes";
        QTest::newRow("off line") << QStringList{"--offline"} << false << 0
                                  << "debugger linked: yes, controller on line: no";
        QTest::newRow("JSON") << QStringList{"--offline"} << true << 0
                              << R"({"busy":false,"controllerOnline":false,"linked":true})";
        QTest::newRow("nobody answers")
            << QStringList{"nobody"} << false << 3 << "no status frame from the debugger on";
    }
    void status() {
        QFETCH(QStringList, simArgs);
        QFETCH(bool, json);
        QFETCH(int, exitCode);
        QFETCH(QString, expected);
        std::unique_ptr<SimProcess> sim;
        sim::Pty silent;
        QString device;
        if (simArgs == QStringList{"nobody"}) {
            silent = sim::OpenPty();
            device = QString::fromStdString(silent.slavePath);
        } else {
            sim = std::make_unique<SimProcess>(simArgs);
            device = sim->device();
        }
        QStringList args{"status", "--device", device, "--timeout", "1"};
        if (json) {
            args << "--json";
        }
        const Result result = RunCli(args);
        if (silent.master >= 0) {
            ::close(silent.master);
        }
        QCOMPARE(result.exitCode, exitCode);
        QVERIFY2((result.out + result.err).contains(expected), qPrintable(result.out + result.err));
        // Counted over both channels together: each run prints one line in all, either the status
        // or the error.
        QCOMPARE((result.out + result.err).count('\n'), 1);
    }

    // status --watch: a line for each change, stamped; the adapter unplugged ends it (exit 3).
    void statusWatch() {
        // Runs inside the test and not as a separate process, so that the test can switch the
        // controller off line and pull the line at chosen moments.
        sim::SimulatedDebugger debugger;
        debugger.start();
        QProcess watch;
        watch.start(CLI_PATH, {"status", "--watch", "--device",
                               QString::fromStdString(debugger.devicePath())});
        // Returns the next whole line, waiting up to 5 seconds for each piece of output. When
        // nothing more comes it returns what there is, perhaps nothing, and the check of the line
        // then fails.
        const auto nextLine = [&]() -> QString {
            while (!watch.canReadLine() && watch.waitForReadyRead(5000)) {
            }
            return QString::fromUtf8(watch.readLine());
        };
        const QRegularExpression stamped(R"(^\d\d:\d\d:\d\d\.\d\d\d debugger linked: )");
        const QString first = nextLine();
        QVERIFY2(first.contains(stamped) && first.contains("controller on line: yes, busy: no"),
                 qPrintable(first));
        debugger.setControllerOnline(false);
        const QString second = nextLine();
        QVERIFY2(second.contains(stamped) && second.contains("controller on line: no"),
                 qPrintable(second));
        debugger.hangUp();
        QVERIFY(watch.waitForFinished(10000));
        QCOMPARE(watch.exitCode(), 3);
        QVERIFY(watch.readAllStandardError().contains("the debugger was removed"));
        // One line per change, not per status frame.
        QVERIFY(watch.readAllStandardOutput().count('\n') <= 1);
    }

    // Ended by SIGINT (Ctrl+C) or SIGTERM, the tool ends as the window does: the port closed and
    // released, so the next program may open it at once, and no file of a read left behind.
    void endsOnSignal_data() {
        // The last row leaves one object out and gives a time-out of 60 seconds, so the read is
        // surely still waiting when the signal comes.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<int>("signal");
        QTest::newRow("status --watch, Ctrl+C")
            << QStringList{"status", "--watch"} << QStringList{} << SIGINT;
        QTest::newRow("status --watch, SIGTERM")
            << QStringList{"status", "--watch"} << QStringList{} << SIGTERM;
        QTest::newRow("read --out, Ctrl+C")
            << QStringList{"read", "--timeout", "60", "--out", "@interrupted.can"}
            << QStringList{"--missing", "0x6010"} << SIGINT;
    }
    void endsOnSignal() {
        QFETCH(QStringList, args);
        QFETCH(QStringList, simArgs);
        QFETCH(int, signal);
        QTemporaryDir folder;
        QCOMPARE(::chmod(QFile::encodeName(folder.path()).constData(), 0755), 0);
        SimProcess sim(simArgs);
        QVERIFY(!sim.device().isEmpty());
        // Root may open a line another program holds for itself: the next program runs as
        // nobody, who may use the line otherwise.
        QCOMPARE(::chmod(QFile::encodeName(sim.device()).constData(), 0666), 0);
        QStringList next{CLI_PATH, "status", "--device", sim.device(), "--timeout", "5"};
        if (::geteuid() == 0) {
            if (::getpwnam("nobody") == nullptr ||
                QStandardPaths::findExecutable("setpriv").isEmpty()) {
                QSKIP("needs the user nobody and setpriv to act as another user");
            }
            next = QStringList{"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"} +
                   next;
        }

        QProcess tool;
        // Started from a shell in the background, the test may have Ctrl+C ignored; the tool
        // must not inherit that.
        tool.setChildProcessModifier([] { std::signal(SIGINT, SIG_DFL); });
        tool.start(CLI_PATH,
                   WithFolder(args, folder.path()) + QStringList{"--device", sim.device()});
        if (args.contains("--watch")) {
            QVERIFY(tool.waitForReadyRead(10000)); // the first line: the port is open
        } else {
            QTest::qWait(1500); // the read waits for the object the simulator leaves out
        }
        QCOMPARE(tool.state(), QProcess::Running);
        QCOMPARE(::kill(pid_t(tool.processId()), signal), 0);
        QVERIFY(tool.waitForFinished(10000));
        // QProcess reports a program ended by a signal as a crash and gives the signal's number as
        // its exit code. A shell thus sees that the tool was interrupted, which an ordinary exit
        // code would hide.
        QCOMPARE(tool.exitStatus(), QProcess::CrashExit);
        QCOMPARE(tool.exitCode(), signal);

        // Opens the same line immediately afterwards. It fails if the first tool had left the port
        // marked as in use.
        const Result after = RunCli(next.mid(1), next.first());
        QVERIFY2(after.exitCode == 0, qPrintable(after.err));
        QVERIFY(after.out.startsWith("debugger linked: yes"));
        // Hidden entries are listed too, so a temporary file left by the interrupted read would be
        // found as well.
        QCOMPARE(
            QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList());
    }

    // write checks the controller first: another model or hardware is refused unless forced,
    // a dry run sends nothing, a failure after frames went out says what was sent.
    void writeChecks_data() {
        // The first two columns are the texts of the simulated controller. The file written holds
        // VT-500M and HW-V2.1 in each row.
        QTest::addColumn<QByteArray>("controllerModel");
        QTest::addColumn<QByteArray>("controllerHardware");
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("committed"); // the controller holds the file afterwards
        QTest::newRow("other model")
            << QByteArray("VT-750M") << QByteArray("HW-V2.1") << QStringList{} << QStringList{} << 2
            << "modelName 'VT-500M' in the file, 'VT-750M' on the controller" << false;
        QTest::newRow("other hardware")
            << QByteArray("VT-500M") << QByteArray("HW-V3.0") << QStringList{} << QStringList{} << 2
            << "hardwareVersion 'HW-V2.1' in the file, 'HW-V3.0' on the controller" << false;
        QTest::newRow("forced") << QByteArray("VT-750M") << QByteArray("HW-V3.0") << QStringList{}
                                << QStringList{"--force"} << 0
                                << "HW-V3.0' on the controller; written as --force asks" << true;
        QTest::newRow("dry run") << QByteArray("VT-500M") << QByteArray("HW-V2.1") << QStringList{}
                                 << QStringList{"--dry-run"} << 0
                                 << "Writing would change on the controller (now, then):\nfield"
                                 << false;
        // The line closes at the third block, so two blocks are named as sent. No commit was sent,
        // and the committed image is still the controller's old one.
        QTest::newRow("unplugged at the third block")
            << QByteArray("VT-500M") << QByteArray("HW-V2.1")
            << QStringList{"--hangup-after-writes", "3"} << QStringList{}
            << 3
            // The third frame itself is lost with the line.
            << "is gone); sent before that: speedWheelBlock (0x3203), startupAngleBlock (0x62D9)"
            << false;
    }
    void writeChecks() {
        QFETCH(QByteArray, controllerModel);
        QFETCH(QByteArray, controllerHardware);
        QFETCH(QStringList, simArgs);
        QFETCH(QStringList, options);
        QFETCH(int, exitCode);
        QFETCH(QString, expected);
        QFETCH(bool, committed);
        // The two texts are set one after the other by nesting the calls, as each call returns a
        // changed copy.
        const SettingsImage controller =
            WithText(WithText(sim::DefaultControllerImage(), settings::modelName, controllerModel),
                     settings::hardwareVersion, controllerHardware);
        Save(path("controller.can"), controller);
        Save(path("edited.can"), EditedImage());
        const QString saved = path("committed-checks.can");
        QFile::remove(saved);

        SimProcess sim(simArgs +
                       QStringList{"--image", path("controller.can"), "--save-committed", saved});
        const Result result =
            RunCli(QStringList{"write", path("edited.can"), "--device", sim.device()} + options);
        QCOMPARE(result.exitCode, exitCode);
        QVERIFY2((result.out + result.err).contains(expected), qPrintable(result.out + result.err));
        sim.finish();
        const SettingsImage held = Load(saved);
        // The simulator saves what was committed, not what was merely sent. The image differs from
        // the starting one exactly in the rows where the commit went through.
        QCOMPARE(held == controller, !committed);
        // 180 is the limit that the file's 200 is brought down to, and 90 is what the controller
        // held before.
        QCOMPARE(settings::Get(held, settings::startupAngle), std::uint16_t(committed ? 180 : 90));
    }

    // Every way a write can end is told as it happened: what was sent, whether the commit went,
    // whether only the check failed. The report is printed in each case, the controller's
    // settings are kept first and the attempt is recorded in the history.
    void writeTellsWhatHappened_data() {
        // A write can fail at three stages, and the columns keep them apart: whether the commit
        // was sent, whether the controller confirmed it, and what the history calls the end. Exit
        // code 3 is a failure before the commit, 5 one after it and 4 a read-back that differs.
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("expected"); // in the messages
        QTest::addColumn<bool>("commitSent");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QString>("outcome"); // in the history
        QTest::newRow("healthy") << QStringList{} << 0 << "" << true << true << "verified";
        QTest::newRow("busy bit 1 up for a while after the commit")
            << QStringList{"--busy-after-commit", "1500"} << 0 << "" << true << true << "verified";
        QTest::newRow("busy bit 0 up for a while after the commit")
            << QStringList{"--busy-after-commit", "1500", "--busy-bit-after-commit", "0"} << 0 << ""
            << true << true << "verified";
        QTest::newRow("unplugged at the second block")
            << QStringList{"--hangup-after-writes", "2"} << 3
            << "sent before that: speedWheelBlock (0x3203)" << false << false << "failed";
        QTest::newRow("unplugged after the commit")
            << QStringList{"--hangup-after-commit"} << 5
            << "the commit was sent; the controller did not confirm it: the debugger was removed"
            << true << false << "not confirmed";
        // The fault begins only after the commit, since the read before the write needs the same
        // objects and would fail first.
        QTest::newRow("read-back misses an object")
            << QStringList{"--missing", "0x6011", "--repeat", "0x6010", "--faults-after-commit"}
            << 5
            << "the commit was sent and confirmed; only the read-back failed: the read-back did "
               "not complete within 2 s: missing systemBlock (0x6011)"
            << true << true << "not verified";
        // Nine responses as always, one object twice more and one never: the object check
        // itself, not the count, finds the read-back incomplete.
        QTest::newRow("read-back of nine responses misses an object")
            << QStringList{"--missing",
                           "0x6011",
                           "--repeat",
                           "0x6010",
                           "--repeat-times",
                           "3",
                           "--faults-after-commit"}
            << 5 << "the read-back did not complete within 2 s: missing systemBlock (0x6011)"
            << true << true << "not verified";
        QTest::newRow("busy for ever after the commit")
            << QStringList{"--busy-after-commit", "forever"} << 5
            << "the commit was sent; the controller did not confirm it: the debugger still "
               "reported a transfer in progress 2 s after the commit"
            << true << false << "not confirmed";
        QTest::newRow("no status after the commit")
            << QStringList{"--silent-after-commit"} << 5
            << "the commit was sent; the controller did not confirm it: no status frame from the "
               "debugger within 2 s after the commit"
            << true << false << "not confirmed";
        QTest::newRow("speed and wheel not taken")
            << QStringList{"--ignore-write", "0x3203"} << 4 << "verification failed" << true << true
            << "differs";
    }
    void writeTellsWhatHappened() {
        QFETCH(QStringList, simArgs);
        QFETCH(int, exitCode);
        QFETCH(QString, expected);
        QFETCH(bool, commitSent);
        QFETCH(bool, confirmed);
        QFETCH(QString, outcome);
        // A copy of the tool in a folder of its own keeps its copies and history there.
        const QString tool = toolInOwnFolder();
        QVERIFY(!tool.isEmpty());
        Save(path("edited.can"), EditedImage());

        SimProcess sim(simArgs);
        // The time-out of 2 seconds appears in several of the expected messages, so both have to
        // be changed together.
        const Result result = RunCli(
            {"write", path("edited.can"), "--device", sim.device(), "--json", "--timeout", "2"},
            tool);
        QCOMPARE(result.exitCode, exitCode);
        QVERIFY2((result.out + result.err).contains(expected), qPrintable(result.err));
        const QJsonObject json = QJsonDocument::fromJson(result.raw).object();
        QCOMPARE(json["commitSent"].toBool(), commitSent);
        QCOMPARE(json["confirmed"].toBool(), confirmed);
        // A write consists of four blocks followed by the commit. The commit may be sent only
        // after all four, so the two facts must agree.
        QCOMPARE(json["sent"].toArray().size() == 4, commitSent);
        // A read-back that differs is a result and no error, so the member stays null for exit
        // code 4 as it does for 0.
        QCOMPARE(json["error"].isNull(), exitCode == 0 || exitCode == 4);

        // The copy before the write holds the controller's settings as they were.
        const QString before = json["before"].toString();
        // The copy lies in the folder Temp beside the tool's copy, under a name that begins with
        // Temp as well.
        QVERIFY2(before.startsWith(path("bin/Temp/Temp")), qPrintable(before));
        QVERIFY(Load(before) == sim::DefaultControllerImage());

        // The intent, then the outcome of the same write.
        QFile historyFile(path("bin/history.jsonl"));
        QVERIFY(historyFile.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = historyFile.readAll().trimmed().split('\n');
        // The folder was new, so these two lines come from this write alone: one before the first
        // frame and one after the end.
        QCOMPARE(lines.size(), 2);
        const QJsonObject intent = QJsonDocument::fromJson(lines.first()).object();
        const QJsonObject entry = QJsonDocument::fromJson(lines.last()).object();
        QCOMPARE(intent["record"].toString(), QStringLiteral("intent"));
        QCOMPARE(entry["record"].toString(), QStringLiteral("outcome"));
        QVERIFY(!intent["id"].toString().isEmpty());
        // The common id is what joins the two records. history needs it to show them as one write.
        QCOMPARE(entry["id"], intent["id"]);
        QCOMPARE(entry["outcome"].toString(), outcome);
        QCOMPARE(entry["commitSent"].toBool(), commitSent);
        QCOMPARE(entry["confirmed"].toBool(), confirmed);
        // Both records carry the copy's path, the serial number and the changes, so the first one
        // alone tells what was planned if the second is never written.
        for (const QJsonObject& line : {intent, entry}) {
            QCOMPARE(line["before"].toString(), before);
            QCOMPARE(line["serialNumber"].toString(), QStringLiteral("VT5M2024110701"));
            QVERIFY(line["changes"].toArray().contains(QJsonObject{
                {"field", "startupAngle"}, {"old", "90 degrees"}, {"new", "180 degrees"}}));
        }

        const Result history = RunCli({"history", "--serial", "VT5M2024110701"}, tool);
        QCOMPARE(history.exitCode, 0);
        QVERIFY2(
            history.out.contains("serial number VT5M2024110701, model VT-500M: " + outcome + "\n"),
            qPrintable(history.out));
        // The journal has two records for the write, but the user must see one entry.
        QCOMPARE(history.out.count("serial number"), 1);
        QVERIFY(RunCli({"history", "--serial", "other"}, tool).out.isEmpty());
    }

    // A history that is no file, or holds lines that are no entries, is reported, never waited
    // on; the entries around a bad line still show.
    void historyOfHostileFiles() {
        const QString tool = toolInOwnFolder();
        QVERIFY(!tool.isEmpty());
        const QByteArray history = QFile::encodeName(path("bin/history.jsonl"));
        // Opening a FIFO for reading normally waits until someone writes to it. history must find
        // out what the file is first, or this run would last until Finish kills it.
        QCOMPARE(::mkfifo(history.constData(), 0600), 0);
        Result result = RunCli({"history"}, tool);
        QCOMPARE(result.exitCode, 0);
        QVERIFY2(result.err.contains("history.jsonl: not a regular file"), qPrintable(result.err));

        QVERIFY(QFile::remove(path("bin/history.jsonl")));
        QFile file(path("bin/history.jsonl"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The literal is broken after \x9b because the compiler would otherwise read the following
        // 2 as part of the escape. The three lines are a good entry, one that is no JSON, and an
        // entry whose model holds the control characters U+009B and DEL.
        file.write("{\"serialNumber\":\"A1\",\"outcome\":\"verified\",\"changes\":[]}\n"
                   "not json\n"
                   "{\"serialNumber\":\"A2\",\"outcome\":\"failed\",\"changes\":[],"
                   "\"model\":\"\xc2\x9b"
                   "2J\x7f\"}\n");
        file.close();
        result = RunCli({"history"}, tool);
        QCOMPARE(result.exitCode, 0);
        QVERIFY2(result.err.contains("line 2: not a history entry"), qPrintable(result.err));
        QVERIFY(result.out.contains("serial number A1") && result.out.contains("serial number A2"));
        // A control character a terminal would act on is escaped, in text and in JSON.
        QVERIFY2(result.out.contains("model \\x9b2J\\x7f"), qPrintable(result.out));
        result = RunCli({"history", "--json"}, tool);
        // JSON has its own form of escape with four digits. The raw bytes may not appear beside it
        // in the output.
        QVERIFY2(result.raw.contains("\"model\":\"\\u009b2J\\u007f\"") &&
                     !result.raw.contains("\xc2\x9b") && !result.raw.contains('\x7f'),
                 result.raw.constData());
    }

    // history reads the journal as a stream: in either order, from a date or time on, as text,
    // JSON or CSV; an intent without its outcome shows as interrupted, and a line far too long
    // to be an entry is reported, not read.
    void historyReads_data() {
        // The journal read by each row has five lines: A1 complete, A2 as an intent and its
        // outcome, a line far too long, and A3 as an intent without an outcome. The time zone
        // matters to rows whose --since carries no offset.
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("timeZone");
        QTest::addColumn<QStringList>("serials"); // in the order shown
        QTest::addColumn<QString>("expected");    // in the output
        const QStringList all{"A1", "A2", "A3"};
        QTest::newRow("oldest first") << QStringList{} << "UTC" << all
                                      << "serial number A3, model M: interrupted: outcome not "
                                         "known\n  profile: EU 25\n  speedLimit: 32 \u2192 25\n";
        QTest::newRow("newest first")
            << QStringList{"--newest-first"} << "UTC" << QStringList{"A3", "A2", "A1"} << "";
        QTest::newRow("JSON, newest first")
            << QStringList{"--json", "--newest-first"} << "UTC" << QStringList{"A3", "A2", "A1"}
            << "\"outcome\":\"interrupted\"";
        QTest::newRow("since a date, local time")
            << QStringList{"--since", "2026-12-16"} << "UTC" << QStringList{"A2", "A3"} << "";
        // Midnight in New York on that day is 05:00 UTC. A2, written at 02:00 UTC, is therefore
        // before it and only A3 remains, whereas the same option in UTC keeps both.
        QTest::newRow("since a date elsewhere") << QStringList{"--since", "2026-12-16"}
                                                << "America/New_York" << QStringList{"A3"} << "";
        // 03:00 at +01:00 is 02:00 UTC, exactly the time of A2, which is still listed: the given
        // moment itself is included. The offset in the option makes the zone of the environment
        // irrelevant.
        QTest::newRow("since a time with an offset")
            << QStringList{"--since", "2026-12-16T03:00:00+01:00"} << "America/New_York"
            << QStringList{"A2", "A3"} << "";
        QTest::newRow("since a local time") << QStringList{"--since", "2026-12-16T03:00"}
                                            << "Europe/Berlin" << QStringList{"A2", "A3"} << "";
        // The model "=X" gets an apostrophe in front, so that a spreadsheet takes it for text and
        // not for a formula.
        QTest::newRow("CSV") << QStringList{"--format", "csv"} << "UTC" << all
                             << "\r\n2026-12-16T02:00:00Z,ebikeset-cli,/dev/ttyUSB0,'=X,A2,";
    }
    void historyReads() {
        QFETCH(QStringList, options);
        QFETCH(QString, timeZone);
        QFETCH(QStringList, serials);
        QFETCH(QString, expected);
        const QString tool = toolInOwnFolder();
        QVERIFY(!tool.isEmpty());
        // Shared by the entries and placed before the closing brace, so every record is a complete
        // one with its changes, device and program.
        const QByteArray changes =
            R"("changes":[{"field":"speedLimit","old":"32","new":"25"}],"device":"/dev/ttyUSB0",)"
            R"("program":"ebikeset-cli")";
        // The long line consists of 2 << 20, or 2097152, characters and is the fourth. It must be
        // reported by that number, and A3 behind it must still be read.
        WriteFile(path("bin/history.jsonl"),
                  "{\"serialNumber\":\"A1\",\"model\":\"M\",\"outcome\":\"verified\","
                  "\"time\":\"2026-12-15T10:00:00+01:00\"," +
                      changes +
                      "}\n"
                      "{\"serialNumber\":\"A2\",\"model\":\"=X\",\"record\":\"intent\","
                      "\"id\":\"2\",\"time\":\"2026-12-16T02:00:00Z\"," +
                      changes +
                      "}\n"
                      "{\"serialNumber\":\"A2\",\"model\":\"=X\",\"record\":\"outcome\","
                      "\"id\":\"2\",\"outcome\":\"failed\",\"commitSent\":false,"
                      "\"time\":\"2026-12-16T02:00:00Z\"," +
                      changes + "}\n" + QByteArray(2 << 20, 'x') +
                      "\n"
                      "{\"serialNumber\":\"A3\",\"model\":\"M\",\"record\":\"intent\",\"id\":\"3\","
                      "\"profile\":\"EU 25\",\"time\":\"2026-12-17T00:00:00Z\"," +
                      changes + "}\n");
        QProcess history;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TZ", timeZone);
        history.setProcessEnvironment(env);
        history.start(tool, QStringList{"history"} + options);
        const Result result = Finish(history);
        QCOMPARE(result.exitCode, 0);
        QVERIFY2(result.err.contains("line 4: not a history entry"), qPrintable(result.err));
        QStringList shown;
        for (const QString& serial : QStringList{"A1", "A2", "A3"}) {
            // Matches the serial number in the three forms of output: after the words in the text,
            // as a JSON member, or between commas in CSV.
            const QRegularExpression mark(QStringLiteral("(serial number |\"serialNumber\":\"|,)%1"
                                                         "(,|\"|\\b)")
                                              .arg(serial));
            if (result.out.contains(mark)) {
                shown.append(serial);
            }
        }
        // Sorts the serial numbers by where each first appears in the output, which gives the
        // order shown without parsing three formats.
        std::sort(shown.begin(), shown.end(), [&](const QString& a, const QString& b) {
            return result.out.indexOf(a) < result.out.indexOf(b);
        });
        QCOMPARE(shown, serials);
        QVERIFY2(result.out.contains(expected), qPrintable(result.out));
    }

    // An unreadable --since or --format is refused with what it takes.
    void historyRefusesBadOptions_data() {
        // The second row has the form of a date but names a day that does not exist, so checking
        // the form alone is not enough.
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("expected");
        QTest::newRow("not a date")
            << QStringList{"--since", "yesterday"} << "--since takes an ISO 8601 date or date-time";
        QTest::newRow("no such day") << QStringList{"--since", "2026-02-30"} << "not '2026-02-30'";
        QTest::newRow("html") << QStringList{"--format", "html"}
                              << "history --format takes csv, not 'html'";
    }
    void historyRefusesBadOptions() {
        QFETCH(QStringList, options);
        QFETCH(QString, expected);
        const Result result = RunCli(QStringList{"history"} + options);
        QCOMPARE(result.exitCode, 2);
        QVERIFY2(result.err.contains(expected), qPrintable(result.err));
    }

    // Several writes at once each keep their line in the history, whole.
    void historyTakesParallelWrites() {
        const QString tool = toolInOwnFolder();
        QVERIFY(!tool.isEmpty());
        Save(path("edited.can"), EditedImage());
        // A QProcess cannot be copied or moved, so the vector holds pointers.
        std::vector<std::unique_ptr<QProcess>> writes;
        for (int i = 0; i < 4; ++i) {
            writes.push_back(std::make_unique<QProcess>());
            // Each process has a simulated controller of its own through --demo. What the four
            // share is the folder of the tool, with its history and its copies.
            writes.back()->start(tool, {"write", path("edited.can"), "--demo", "--no-verify"});
        }
        for (auto& write : writes) {
            QVERIFY(write->waitForFinished(30000));
            QCOMPARE(write->exitCode(), 0);
        }
        const Result history = RunCli({"history", "--json"}, tool);
        QCOMPARE(history.exitCode, 0);
        const QList<QByteArray> lines = history.raw.trimmed().split('\n');
        // Four writes leave eight records, shown as four entries. A record that was cut or mixed
        // with another would change this count or fail to parse.
        QCOMPARE(lines.size(), 4);
        for (const QByteArray& line : lines) {
            // Without a read-back the outcome is "committed" and not "verified", since nothing was
            // checked.
            QCOMPARE(QJsonDocument::fromJson(line).object()["outcome"].toString(),
                     QStringLiteral("committed"));
        }
    }

    // The history is appended under its lock: a write waits while another program holds it,
    // then adds one whole line.
    void historyWaitsForItsLock() {
        const QString tool = toolInOwnFolder();
        QVERIFY(!tool.isEmpty());
        Save(path("edited.can"), EditedImage());
        // Opening for writing creates the empty history, and the lock is taken on this handle
        // before the tool starts.
        QFile history(path("bin/history.jsonl"));
        QVERIFY(history.open(QIODevice::WriteOnly));
        QCOMPARE(::flock(history.handle(), LOCK_EX), 0);

        QProcess write;
        write.start(tool, {"write", path("edited.can"), "--demo", "--no-verify"});
        // Waits until the kernel lists the tool as waiting for a lock. Releasing it after a fixed
        // time could come before the tool has reached it, and the test would then show nothing.
        QTRY_VERIFY_WITH_TIMEOUT(WaitsForLock(write.processId()), 30000);
        // While the lock is held by the test nothing may have been added, not even a part of a
        // line.
        QCOMPARE(history.size(), 0);
        // Closing the file releases the lock, and the write goes on by itself.
        history.close();
        QVERIFY(write.waitForFinished(30000));
        QCOMPARE(write.exitCode(), 0);
        QVERIFY(history.open(QIODevice::ReadOnly));
        const QByteArray text = history.readAll();
        QCOMPARE(text.count('\n'), 2); // the intent and the outcome
        QVERIFY(text.endsWith('\n'));
        QCOMPARE(QJsonDocument::fromJson(text.trimmed().split('\n').last())
                     .object()["outcome"]
                     .toString(),
                 QStringLiteral("committed"));
    }

    // The history is a journal: what cannot be recorded before the first frame is not sent,
    // a line is never left cut nor glued to a cut one, and a write whose end is not recorded
    // shows as interrupted.
    void historyJournal_data() {
        // Each row combines a state of the history before the write with a fault during it. The
        // fault columns go to testsupport::FaultEnvironment and its variables, and the fault
        // applies to history.jsonl only, so the copy of the settings is not affected.
        QTest::addColumn<QString>("before");    // in history.jsonl: cut, entry, fifo, symlink
        QTest::addColumn<QString>("faultCall"); // of the shim, on history.jsonl
        QTest::addColumn<int>("faultErrno");
        QTest::addColumn<int>("faultAfter");
        QTest::addColumn<int>("faultShort");
        QTest::addColumn<int>("sizeLimit"); // ulimit -f, bytes beyond the file's size; 0 none
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("expected"); // in the messages; PATH the history's path
        QTest::addColumn<QString>("shown");    // by history; empty when nothing was sent
        const QString unrecorded =
            QStringLiteral("nothing written: the write could not be recorded in PATH: ");
        QTest::newRow("a cut line before") << "cut"
                                           << "" << 0 << 0 << 0 << 0 << QStringList{} << 0 << ""
                                           << ": verified\n";
        QTest::newRow("no space for the intent")
            << "entry"
            << "write" << ENOSPC << 0 << 0 << 0 << QStringList{} << 2
            << unrecorded + "No space left on device"
            << "";
        QTest::newRow("disk full in the middle of the intent")
            << "entry"
            << "write" << ENOSPC << 0 << 40 << 0 << QStringList{} << 2
            << unrecorded + "No space left on device"
            << "";
        QTest::newRow("file-size limit in the middle of the intent")
            << "entry"
            << "" << 0 << 0 << 0 << 40 << QStringList{} << 2 << unrecorded + "File too large"
            << "";
        QTest::newRow("intent not made durable") << "entry"
                                                 << "fsync" << EIO << 0 << 0 << 0 << QStringList{}
                                                 << 2 << unrecorded + "Input/output error"
                                                 << "";
        // The one call let through is the write of the intent, so the fault meets the outcome. By
        // then the controller has been written, and the exit code stays 0 with a message.
        QTest::newRow("no space for the outcome")
            << "entry"
            << "write" << ENOSPC << 1 << 0 << 0 << QStringList{} << 0
            << "how the write ended is not recorded in PATH: No space left on device"
            << ": interrupted: outcome not known\n";
        QTest::newRow("a pipe") << "fifo"
                                << "" << 0 << 0 << 0 << 0 << QStringList{} << 2
                                << unrecorded + "not a regular file"
                                << "";
        QTest::newRow("a symbolic link") << "symlink"
                                         << "" << 0 << 0 << 0 << 0 << QStringList{} << 2
                                         << unrecorded + "a symbolic link, not a regular file"
                                         << "";
        // With --no-history nothing is recorded, so an unusable history is no reason to refuse the
        // write.
        QTest::newRow("a pipe, written without a record")
            << "fifo"
            << "" << 0 << 0 << 0 << 0 << QStringList{"--no-history"} << 0 << ""
            << "";
    }
    void historyJournal() {
        QFETCH(QString, before);
        QFETCH(QString, faultCall);
        QFETCH(int, faultErrno);
        QFETCH(int, faultAfter);
        QFETCH(int, faultShort);
        QFETCH(int, sizeLimit);
        QFETCH(QStringList, options);
        QFETCH(int, exitCode);
        QFETCH(QString, expected);
        QFETCH(QString, shown);
        const QString tool = toolInOwnFolder();
        QVERIFY(!tool.isEmpty());
        const QString history = path("bin/history.jsonl");
        // An entry of an earlier write, long enough that the automatic copy fits a size limit
        // set just above it.
        const QByteArray entry =
            "{\"serialNumber\":\"A1\",\"outcome\":\"verified\",\"changes\":[],\"program\":\"" +
            QByteArray(500, 'x') + "\"}\n";
        if (before == "cut") {
            // A line without its end and without a newline, as a program that was stopped in the
            // middle of writing leaves it.
            WriteFile(history, "{\"before\":\"x\",\"changes\":[{\"fie");
        } else if (before == "entry") {
            WriteFile(history, entry);
        } else if (before == "fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(history).constData(), 0600), 0);
        } else if (before == "symlink") {
            WriteFile(path("elsewhere.jsonl"), entry);
            QVERIFY(QFile::link(path("elsewhere.jsonl"), history));
        }
        // A FIFO is not read, because that would wait for a writer.
        const QByteArray kept = QFileInfo(history).isFile() ? ReadAll(history) : QByteArray();
        Save(path("edited.can"), EditedImage());
        const QString saved = path("committed-journal.can");
        QFile::remove(saved);
        SimProcess sim({"--save-committed", saved});

        QProcess write;
        if (!faultCall.isEmpty()) {
            QProcessEnvironment env =
                testsupport::FaultEnvironment(faultCall, "name:history.jsonl", faultErrno);
            // The number of matching calls that still succeed before the fault begins; 0 makes the
            // first one fail.
            env.insert("FAULT_AFTER", QString::number(faultAfter));
            if (faultShort > 0) {
                env.insert("FAULT_SHORT", QString::number(faultShort));
            }
            write.setProcessEnvironment(env);
        }
        if (sizeLimit > 0) {
            // The limit holds for every file the tool writes and is counted in bytes. Passing it
            // also raises SIGXFSZ, which ends a program by default, so exit code 2 shows that the
            // tool survives it and reports the error.
            const rlim_t limit = rlim_t(kept.size() + sizeLimit);
            // Runs in the child between fork and exec, so the limit affects the tool and not the
            // test. The value is captured by copy, and only a system call is made there, as little
            // else is allowed at that point.
            write.setChildProcessModifier([limit] {
                const rlimit fileSize{limit, limit};
                ::setrlimit(RLIMIT_FSIZE, &fileSize);
            });
        }
        write.start(tool,
                    QStringList{"write", path("edited.can"), "--device", sim.device()} + options);
        const Result result = Finish(write);
        QCOMPARE(result.exitCode, exitCode);
        QVERIFY2(result.err.contains(QString(expected).replace("PATH", history)),
                 qPrintable(result.err));
        sim.finish();
        // Exit code 2 must go with a controller that was not changed, and 0 with one that was.
        // This ties the message "nothing written" to what really happened.
        QCOMPARE(Load(saved) == sim::DefaultControllerImage(), exitCode != 0);

        if (before == "symlink") {
            // The record must not have been written through the link into the file it points to.
            QCOMPARE(ReadAll(path("elsewhere.jsonl")), entry);
        }
        // Leaves the rows with a FIFO or a link, where there is no journal to read. For the others
        // the text is compared in full.
        if (!QFileInfo(history).isFile() || QFileInfo(history).isSymLink()) {
            return;
        }
        const QByteArray text = ReadAll(history);
        if (exitCode != 0) {
            QCOMPARE(text, kept); // nothing of the refused intent is left behind
            return;
        }
        // The earlier lines stay as they were; each new one starts afresh and is whole.
        const QByteArray keptLines = kept.endsWith('\n') ? kept : kept + '\n';
        QVERIFY(text.startsWith(keptLines));
        QVERIFY(text.endsWith('\n'));
        const QList<QByteArray> added = text.mid(keptLines.size()).trimmed().split('\n');
        // Two records for a write, but one in the row where writing the outcome fails.
        QCOMPARE(added.size(), faultAfter == 1 ? 1 : 2);
        for (const QByteArray& line : added) {
            QVERIFY2(QJsonDocument::fromJson(line).isObject(), line.constData());
        }
        const Result listed = RunCli({"history"}, tool);
        QCOMPARE(listed.exitCode, 0);
        QVERIFY2(listed.out.contains("serial number VT5M2024110701, model VT-500M" + shown),
                 qPrintable(listed.out));
        // Only the row that begins with a cut line may bring this message; in the others each line
        // of the history must be readable.
        QCOMPARE(listed.err.contains("line 1: not a history entry"), before == "cut");
    }

    // restore writes back the copy kept before a write, found by serial number and entry, to
    // that controller only, and records it as a restore.
    void restoreGoesBackOnlyToItsController() {
        const QString tool = toolInOwnFolder();
        QVERIFY(!tool.isEmpty());
        SimProcess sim({});
        const QString device = sim.device();
        // Asks the controller itself through a new read and returns its startup angle. The file is
        // removed first, and a failed read gives -1, so an old value cannot be taken for the
        // present one.
        const auto angle = [&] {
            QFile::remove(path("now.can"));
            const Result read = RunCli({"read", "--device", device, "--out", path("now.can")});
            return read.exitCode == 0
                       ? int(settings::Get(Load(path("now.can")), settings::startupAngle))
                       : -1;
        };
        // Two writes on a controller that starts at 90. The copy made before the first holds 90
        // and the one before the second 180, and the controller ends at 120.
        for (const int value : {180, 120}) {
            SettingsImage edited = sim::DefaultControllerImage();
            settings::Set(edited, settings::startupAngle, std::uint16_t(value));
            Save(path("edited.can"), edited);
            QCOMPARE(RunCli({"write", path("edited.can"), "--device", device}, tool).exitCode, 0);
        }
        QCOMPARE(angle(), 120);

        // The copy before the older write: 90 degrees.
        Result result = RunCli(
            {"restore", "--serial", "VT5M2024110701", "--entry", "2", "--device", device}, tool);
        // Entries are counted back from the newest write, so entry 2 is the first of the two and
        // its copy brings back 90. Entry 1 would have brought 180.
        QCOMPARE(result.exitCode, 0);
        QVERIFY2(result.out.contains("Restoring " + path("bin/Temp/Temp")) &&
                     result.out.contains("startupAngle") && result.out.contains("120 degrees"),
                 qPrintable(result.out));
        QCOMPARE(angle(), 90);
        // The restore is a write as well and gets its own entry. With the newest first it is the
        // first line, and its member names the copy that was used.
        const Result json = RunCli({"history", "--json", "--newest-first"}, tool);
        const QJsonObject restored = QJsonDocument::fromJson(json.raw.split('\n').first()).object();
        QVERIFY2(restored["restore"].toString().startsWith(path("bin/Temp/Temp")),
                 json.raw.constData());
        QVERIFY(RunCli({"history", "--newest-first"}, tool)
                    .out.contains("  restores: " + restored["restore"].toString() + "\n"));
        QCOMPARE(restored["outcome"].toString(), QStringLiteral("verified"));

        // By now there are three writes in the history, so there is no ninth to go back to. The
        // command must say so and leave the controller alone.
        result = RunCli(
            {"restore", "--serial", "VT5M2024110701", "--entry", "9", "--device", device}, tool);
        QCOMPARE(result.exitCode, 2);
        QVERIFY2(result.err.contains("there is no write 9 back"), qPrintable(result.err));

        // A copy of another controller goes only where it is forced to.
        SettingsImage other =
            WithText(sim::DefaultControllerImage(), settings::serialNumber, "OTHER0000000001");
        // An angle of 60 differs from every value used so far, so the reads after the refusal and
        // after the forced restore cannot be confused.
        settings::Set(other, settings::startupAngle, 60);
        Save(path("other.can"), other);
        result = RunCli({"restore", path("other.can"), "--device", device}, tool);
        QCOMPARE(result.exitCode, 2);
        QVERIFY2(result.err.contains("serialNumber 'OTHER0000000001' in the file, "
                                     "'VT5M2024110701' on the controller (--force writes it"),
                 qPrintable(result.err));
        QCOMPARE(angle(), 90);
        result = RunCli({"restore", path("other.can"), "--device", device, "--force"}, tool);
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(angle(), 60);
    }

    // A write killed while the controller holds it busy after the commit leaves its intent,
    // shown as interrupted.
    void historyKeepsAKilledWrite() {
        const QString tool = toolInOwnFolder();
        QVERIFY(!tool.isEmpty());
        Save(path("edited.can"), EditedImage());
        // The controller stays busy after the commit, so with its time-out of 60 seconds the tool
        // is still waiting when it is killed.
        SimProcess sim({"--busy-after-commit", "forever"});
        QProcess write;
        write.start(tool,
                    {"write", path("edited.can"), "--device", sim.device(), "--timeout", "60"});
        // The intent is written before the first frame, so its presence in the file is the
        // earliest sign that the write is under way. SIGKILL cannot be caught, which leaves the
        // tool no chance to record an end.
        QTRY_VERIFY_WITH_TIMEOUT(ReadAll(path("bin/history.jsonl")).contains("\"intent\""), 20000);
        ::kill(pid_t(write.processId()), SIGKILL);
        QVERIFY(write.waitForFinished(10000));
        // The entry is made from the intent alone. It already holds the changes, so the user can
        // see what the interrupted write was about to do.
        const Result listed = RunCli({"history"}, tool);
        QVERIFY2(listed.out.contains("serial number VT5M2024110701, model VT-500M: interrupted: "
                                     "outcome not known\n"),
                 qPrintable(listed.out));
        QVERIFY(listed.out.contains("startupAngle: 90 degrees \u2192 180 degrees"));
    }

    // No copy of the controller's settings before the write, no write: Temp/ cannot be made
    // where a file of that name stands.
    void noBeforeCopyNoWrite() {
        const QString tool = toolInOwnFolder();
        QVERIFY(!tool.isEmpty());
        // A plain file in the place of the folder makes creating it fail for root too, which
        // taking away permissions would not.
        WriteFile(path("bin/Temp"), "not a folder");
        Save(path("edited.can"), EditedImage());
        const QString saved = path("committed-nocopy.can");
        QFile::remove(saved);
        SimProcess sim({"--save-committed", saved});
        const Result result = RunCli({"write", path("edited.can"), "--device", sim.device()}, tool);
        QCOMPARE(result.exitCode, 2);
        QVERIFY2(result.err.contains("nothing written: the controller's settings could not be "
                                     "kept before the write"),
                 qPrintable(result.err));
        sim.finish();
        // The default image shows that no write was committed. The exit code is 2, as for other
        // refusals before anything is sent, and not 3.
        QCOMPARE(Load(saved), sim::DefaultControllerImage());
    }

    void writeJson() {
        Save(path("edited.can"), EditedImage());
        const Result result = RunCli({"write", path("edited.can"), "--demo", "--json"});
        QCOMPARE(result.exitCode, 0);
        const QJsonObject json = QJsonDocument::fromJson(result.raw).object();
        QCOMPARE(json["commitSent"].toBool(), true);
        QCOMPARE(json["confirmed"].toBool(), true);
        QCOMPARE(json["verified"].toBool(), true);
        QCOMPARE(json["sent"].toArray().size(), 4);
        // Two kinds of change are reported apart: "adjusted" is what the preparation made of the
        // file, 200 to 180, and "changes" is what the controller got, 90 to 180.
        QVERIFY(json["adjusted"].toObject()["fields"].toArray().contains(
            QJsonObject{{"name", "startupAngle"}, {"old", 200}, {"new", 180}}));
        QVERIFY(json["changes"].toObject()["fields"].toArray().contains(
            QJsonObject{{"name", "startupAngle"}, {"old", 90}, {"new", 180}}));
    }

    // A device the user may not use: the reason names its group and what to do. As root the tool
    // runs as nobody, since root may open any device.
    void refusedDeviceSaysWhy() {
        SimProcess sim({});
        const QByteArray device = QFile::encodeName(sim.device());
        QVERIFY(!device.isEmpty());
        // The whole command with the program first, so that setpriv and its options can be put in
        // front of it for root.
        QStringList command{QStringLiteral(CLI_PATH), "read", "--device", sim.device()};
        QString expected;
        if (::geteuid() == 0) {
            const group* dialout = ::getgrnam("dialout");
            if (dialout == nullptr) {
                QSKIP("no group dialout on this system");
            }
            // Gives the pty the owner, group and mode that serial adapters usually have, so the
            // message can be checked for the advice about the group.
            QVERIFY(::chown(device.constData(), 0, dialout->gr_gid) == 0);
            QVERIFY(::chmod(device.constData(), 0660) == 0);
            command = QStringList{"--reuid=nobody", "--regid=nogroup", "--clear-groups"} + command;
            command.prepend("setpriv");
            expected = QStringLiteral(
                "belongs to group \"dialout\", and you are not a member of it. Serial adapters "
                "belong to group \"dialout\": add yourself with \"sudo usermod -aG dialout "
                "$USER\", "
                "then log out and log in again.");
        } else {
            // Without root the test owns the pty and cannot give it to another group. It takes
            // away its own permissions instead, which leads to the other message.
            QVERIFY(::chmod(device.constData(), 0) == 0);
            expected =
                QStringLiteral("is yours, but its permissions do not let you read and write it.");
        }
        const Result result = RunCli(command.mid(1), command.first());
        QCOMPARE(result.exitCode, 3);
        QVERIFY2(result.err.startsWith("ebikeset-cli: cannot open " + sim.device() +
                                       ": Permission denied: "),
                 qPrintable(result.err));
        QVERIFY2(result.err.contains(expected), qPrintable(result.err));
    }

    // profile check names every error with its line: the grammar's and set's rules, and levels
    // the level passes would change.
    void profileCheck_data() {
        // The settings start on the fourth line of the profile, after the section, the name and
        // the second section. The numbers in the expected messages count from there.
        QTest::addColumn<QByteArray>("settingsLines"); // from line 4
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("expected");
        QTest::newRow("good") << QByteArray("speedLimit = no limit\nwheelSize=700\n") << 0
                              << "profile 'EU' for models any, hardware any; sets speedLimit, "
                                 "wheelSize";
        // What holds only on some bikes is said, each setting with its value and unit.
        QTest::newRow("settings that depend on the bike")
            << QByteArray("levelSpeedLimit[9] = 50\ncircumference = 5000\n"
                          "levelAcceleration[3] = 4\nlevelAcceleration[1] = 2\n")
            << 0
            << "  levelSpeedLimit[9] = 50 %: holds only where level 8 is at most 50\n"
               "  circumference = 5000 mm: fits no listed wheel size (holds on sizes 6, 7 and "
               "unlisted ones)\n"
               "  levelAcceleration[3] = 4: holds only where level 2 is at most 4\n"
               "  levelAcceleration[1] = 2\n";
        QTest::newRow("a circumference some sizes take")
            << QByteArray("circumference = 2300\nspeedLimit = 25\n") << 0
            << "  circumference = 2300 mm: holds only on wheel sizes 26, 27.5, 28, 29 (and 6, 7 "
               "and unlisted ones)\n"
               "  speedLimit = 25.00 km/h\n";
        QTest::newRow("set's rules, each on its line")
            << QByteArray("speedLimit = 200\nstartupAngle = 59 degrees\nratedVoltage = 36\n"
                          "levelAcceleration = 3\nfrob = 1\n")
            << 2
            << "p.profile:4: speedLimit=200: takes a whole number from 0 to 199 km/h\n"
               "p.profile:5: startupAngle=59 degrees: takes a whole number from 60 to 180 "
               "degrees\n"
               "p.profile:6: ratedVoltage=36: ratedVoltage is shown only; the window does not "
               "change it\n"
               "p.profile:7: levelAcceleration=3: name a level: levelAcceleration[1] to "
               "levelAcceleration[9]\n"
               "p.profile:8: frob=1: unknown field frob\n";
        // The unknown section is on the second settings line, hence number 5. It has to be the
        // first message, ahead of what the rules say about later lines.
        QTest::newRow("grammar and rules together, in line order")
            << QByteArray("speedLimit = 20\n[motor]\nspeedLimit = 500\n") << 2
            << "p.profile:5: unknown section [motor]; a profile has [profile] and [settings]\n";
        QTest::newRow("a wheel size outside the list")
            << QByteArray("wheelSize = 275\n") << 2
            << "p.profile:4: wheelSize=275: 275 is not a size of the wheel-size list";
        // The circumference comes first in the file, yet it is checked against the size given
        // after it. The error still names the line of the circumference.
        QTest::newRow("a wheel size bounds the circumference, wherever it stands")
            << QByteArray("circumference = 1500\nwheelSize = 27.5\n") << 2
            << "p.profile:4: circumference=1500: takes a whole number from";
        // Level 3 has 50 below a level 2 of 60 and would be raised to 60. Level 4 has 3 while
        // level 1 has 5, so the comparison reaches over the levels the profile does not name.
        QTest::newRow("levels out of order")
            << QByteArray("levelSpeedLimit[2] = 60\nlevelSpeedLimit[3] = 50\n"
                          "levelAcceleration[1] = 5\nlevelAcceleration[4] = 3\n")
            << 2
            << "p.profile:5: levelSpeedLimit[3]: the level passes before a write would make it "
               "60, as the level below it is higher; a profile must be in order\n"
               "p.profile:7: levelAcceleration[4]: the level passes before a write would make "
               "it 5,";
    }
    void profileCheck() {
        QFETCH(QByteArray, settingsLines);
        QFETCH(int, exitCode);
        QFETCH(QString, expected);
        const QByteArray text = "[profile]\nname = EU\n[settings]\n" + settingsLines;
        WriteFile(path("p.profile"), text);
        // The same from standard input, named as such.
        for (const QString& name : {QStringLiteral("p.profile"), QStringLiteral("-")}) {
            // The profile is given by its bare name with the folder as working directory, so the
            // messages carry no temporary path and can be compared as written.
            const Result result = RunCli({"profile", "check", name}, QStringLiteral(CLI_PATH),
                                         name == "-" ? text : QByteArray(), {}, m_dir.path());
            const QString said =
                name == "-" ? QString(expected).replace("p.profile", "standard input") : expected;
            QCOMPARE(result.exitCode, exitCode);
            if (exitCode == 0) {
                QVERIFY2(result.out.contains(said), qPrintable(result.out));
                QVERIFY(result.err.isEmpty());
            } else {
                QVERIFY(result.out.isEmpty());
                // The error must begin at once with the first expected line. Output of the other
                // channel is empty, so a script sees nothing that looks like an accepted profile.
                QVERIFY2(result.err.startsWith("ebikeset-cli: " + said), qPrintable(result.err));
            }
        }
    }

    // profile make takes the file's values as set takes them, and check reads the profile back;
    // values set refuses or levels out of order make no profile.
    void profileMake() {
        SettingsImage image = sim::DefaultControllerImage();
        // The special value has to come out as the words "no limit", which is also how set and
        // check take it.
        settings::Set(image, settings::speedLimit, settings::kNoSpeedLimit);
        Save(path("source.can"), image);
        const QString made = path("made.profile");
        QFile::remove(made);
        Result result = RunCli({"profile", "make", made, path("source.can"), "speedLimit",
                                "wheelSize", "levelSpeedLimit", "startupAngle"});
        QVERIFY2(result.exitCode == 0, qPrintable(result.err));
        QFile file(made);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        // Without --name the profile is called after its file, made.profile. The model and the
        // hardware are taken from the settings file, so the profile is bound to that kind of
        // controller.
        QVERIFY2(text.startsWith("[profile]\nname = made\nmodels = VT-500M\nhardware = "
                                 "HW-V2.1\n"),
                 qPrintable(text));
        QVERIFY(
            text.contains("speedLimit = no limit\nwheelSize = 27.5\nlevelSpeedLimit[1] = 30\n"));
        // A field with levels is written as one line for each level, here ending with level 9.
        QVERIFY(text.contains("levelSpeedLimit[9] = 100\nstartupAngle = 90\n"));
        result = RunCli({"profile", "check", made});
        QVERIFY2(result.exitCode == 0, qPrintable(result.err));

        // On a full disk nothing is made, and the system's reason is said.
        QProcess full;
        // Makes the tool's writes to files fail for lack of space, so the new profile cannot be
        // completed. No part of it may remain under its name.
        full.setProcessEnvironment(testsupport::FaultEnvironment("write", "file", ENOSPC));
        full.start(CLI_PATH,
                   {"profile", "make", path("full.profile"), path("source.can"), "speedLimit"});
        const Result fullDisk = Finish(full);
        QCOMPARE(fullDisk.exitCode, 2);
        QVERIFY2(fullDisk.err.contains("full.profile: No space left on device"),
                 qPrintable(fullDisk.err));
        QVERIFY(!QFile::exists(path("full.profile")));

        // A profile that exists is replaced only when forced, under the name given.
        WriteFile(made, "# kept by hand\n" + text.toUtf8());
        result = RunCli({"profile", "make", made, path("source.can"), "speedLimit"});
        QCOMPARE(result.exitCode, 2);
        QVERIFY2(result.err.contains(made + " exists; --force replaces it"),
                 qPrintable(result.err));
        // The open handle still refers to the same file, because WriteFile cut and refilled it in
        // place. Going back to the start and reading again therefore shows the text with the
        // comment in front.
        QVERIFY(file.seek(0));
        QCOMPARE(QString::fromUtf8(file.readAll()), "# kept by hand\n" + text);
        result = RunCli({"profile", "make", made, path("source.can"), "speedLimit", "--force",
                         "--name", "EU shop"});
        QVERIFY2(result.exitCode == 0, qPrintable(result.err));
        // Opened anew by its name. A forced replacement may have put another file there, and the
        // handle from before would then still show the old text.
        QFile replaced(made);
        QVERIFY(replaced.open(QIODevice::ReadOnly));
        QVERIFY(replaced.readAll().startsWith("[profile]\nname = EU shop\n"));

        // Level 1 of levelAcceleration is 6 and higher than level 2, and the startup angle is 200.
        // The first makes no valid profile because of the order, the second because of the range.
        Save(path("edited.can"), EditedImage()); // levels out of order, angle beyond the range
        result = RunCli({"profile", "make", "-", path("edited.can"), "levelAcceleration"});
        QCOMPARE(result.exitCode, 2);
        QVERIFY2(result.err.contains("levelAcceleration[2]: the level passes"),
                 qPrintable(result.err));
        result = RunCli({"profile", "make", "-", path("edited.can"), "startupAngle"});
        QCOMPARE(result.exitCode, 2);
        QVERIFY2(result.err.contains("startupAngle=200: takes a whole number from 60 to 180"),
                 qPrintable(result.err));
        result = RunCli({"profile", "make", "-", path("source.can"), "motorType"});
        QCOMPARE(result.exitCode, 2);
        QVERIFY2(result.err.contains("motorType is shown only"), qPrintable(result.err));
    }

    // apply against the simulator: the profile's values on what the controller holds, written
    // and read back; refused for another model unless forced; nothing sent on a dry run or a
    // refusal; a failed check or a lost line told with write's exit codes.
    void apply_data() {
        // The last column counts writes. Each leaves two records in the history, and a refusal or
        // a dry run leaves none.
        QTest::addColumn<QByteArray>("controllerModel");
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<QByteArray>("profileTail"); // extra settings lines
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("committed"); // the controller holds the profile afterwards
        QTest::addColumn<int>("historyLines");
        QTest::newRow("matching model")
            << QByteArray("VT-750M") << QStringList{} << QByteArray() << QStringList{} << 0
            << "Read back: the controller holds what was written." << true << 1;
        QTest::newRow("another model refused, both named")
            << QByteArray("VT-900X") << QStringList{} << QByteArray() << QStringList{} << 2
            << "is for another controller: model 'VT-900X' on the controller, the profile is "
               "for VT-500M, VT-750M (--force applies it all the same)"
            << false << 0;
        QTest::newRow("another model, forced")
            << QByteArray("VT-900X") << QStringList{} << QByteArray() << QStringList{"--force"} << 0
            << "applied as --force asks" << true << 1;
        QTest::newRow("dry run") << QByteArray("VT-500M") << QStringList{} << QByteArray()
                                 << QStringList{"--dry-run"} << 0
                                 << "Writing would change on the controller (now, then):" << false
                                 << 0;
        // kProfile has nine lines, so the added one is the tenth. Level 1 of this controller has
        // 30, and a level 2 of 20 would be raised to it, so the profile could not hold as written.
        QTest::newRow("out of order against this controller")
            << QByteArray("VT-500M") << QStringList{} << QByteArray("levelSpeedLimit[2] = 20\n")
            << QStringList{} << 2
            << "p.profile:10: levelSpeedLimit[2]: the level passes before a write would make it "
               "30"
            << false << 0;
        QTest::newRow("verification fails")
            << QByteArray("VT-500M") << QStringList{"--ignore-write", "0x3203"} << QByteArray()
            << QStringList{} << 4 << "verification failed" << false << 1;
        // The line closes as the second frame arrives; that frame counts as sent as well
        // when the pause after it ends before the tool sees the line close, as under load.
        QTest::newRow("line lost mid-write")
            << QByteArray("VT-500M") << QStringList{"--hangup-after-writes", "2"} << QByteArray()
            << QStringList{} << 3 << "is gone); sent before that: speedWheelBlock (0x3203)" << false
            << 1;
    }
    void apply() {
        QFETCH(QByteArray, controllerModel);
        QFETCH(QStringList, simArgs);
        QFETCH(QByteArray, profileTail);
        QFETCH(QStringList, options);
        QFETCH(int, exitCode);
        QFETCH(QString, expected);
        QFETCH(bool, committed);
        QFETCH(int, historyLines);
        const QString tool = toolInOwnFolder();
        QVERIFY(!tool.isEmpty());
        const SettingsImage controller =
            WithText(sim::DefaultControllerImage(), settings::modelName, controllerModel);
        Save(path("controller.can"), controller);
        WriteFile(path("p.profile"), kProfile + profileTail);
        const QString saved = path("committed-apply.can");
        QFile::remove(saved);

        SimProcess sim(simArgs +
                       QStringList{"--image", path("controller.can"), "--save-committed", saved});
        // The profile is named without its folder and found through the working directory, so the
        // expected message can give it as "p.profile". The tool's own path is absolute and not
        // affected by that.
        const Result result = RunCli(
            QStringList{"apply", "p.profile", "--device", sim.device(), "--timeout", "2"} + options,
            tool, {}, {}, m_dir.path());
        QCOMPARE(result.exitCode, exitCode);
        QVERIFY2((result.out + result.err).contains(expected), qPrintable(result.out + result.err));
        sim.finish();
        const SettingsImage held = Load(saved);
        SettingsImage wanted = controller;
        // 29 * 16 is 464 or 0x01D0. The speed limit of 25 km/h in the profile is missing here
        // because the controller holds 2500 already.
        settings::Set(wanted, settings::wheelSizeCode, 0x01D0); // 29
        settings::Set(wanted, settings::circumference, 2300);
        settings::Set(wanted, settings::levelSpeedLimit, 99, 8);
        QCOMPARE(held == wanted, committed);
        // With exit code 4 the blocks that were taken are committed while one is not, so the image
        // is neither the old one nor the wanted one. In the other cases without success it must be
        // the old one.
        if (!committed && exitCode != 4) {
            QVERIFY(held == controller);
        }
        QFile history(path("bin/history.jsonl"));
        const QList<QByteArray> lines = history.open(QIODevice::ReadOnly)
                                            ? history.readAll().trimmed().split('\n')
                                            : QList<QByteArray>{};
        // The intent and the outcome of each write, both naming the profile.
        QCOMPARE(lines.size() == 1 && lines[0].isEmpty() ? 0 : int(lines.size()), 2 * historyLines);
        for (const QByteArray& line : lines) {
            QCOMPARE(QJsonDocument::fromJson(line).object()["profile"].toString(),
                     QStringLiteral("EU 25"));
        }
    }

    // A controller that holds the profile's values already is not written to.
    void applyToDoneController() {
        // Holds exactly what kProfile asks for, including the speed limit that the default image
        // already has.
        SettingsImage done = sim::DefaultControllerImage();
        settings::Set(done, settings::wheelSizeCode, 0x01D0);
        settings::Set(done, settings::circumference, 2300);
        settings::Set(done, settings::levelSpeedLimit, 99, 8);
        Save(path("done.can"), done);
        WriteFile(path("p.profile"), kProfile);
        SimProcess sim({"--image", path("done.can")});
        const Result result = RunCli({"apply", path("p.profile"), "--device", sim.device()});
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.out, QStringLiteral("The controller holds the profile's settings "
                                            "already; nothing was written.\n"));
    }

    void applyJson() {
        WriteFile(path("p.profile"), kProfile);
        const Result result = RunCli({"apply", path("p.profile"), "--demo", "--json"});
        QCOMPARE(result.exitCode, 0);
        const QJsonObject json = QJsonDocument::fromJson(result.raw).object();
        QCOMPARE(json["profile"].toString(), QStringLiteral("EU 25"));
        QCOMPARE(json["verified"].toBool(), true);
        // The circumference goes from 2200 to 2300 as the profile says, so it is reported among
        // the changes of the demo controller.
        QVERIFY(json["changes"].toObject()["fields"].toArray().contains(
            QJsonObject{{"name", "circumference"}, {"old", 2200}, {"new", 2300}}));
    }

    // Station mode: three bikes come and go on two adapters, one of them the second time; each
    // gets its line, a failure rings the bell, Ctrl+C ends with the summary and the worst exit
    // code.
    void station_data() {
        // Both rows run the same course of bikes. They differ in the form of the report, and the
        // second also repeats a bike that is already done and asks for sheets.
        QTest::addColumn<QString>("report");
        QTest::addColumn<QStringList>("options");
        QTest::newRow("CSV report") << "report.csv" << QStringList{};
        QTest::newRow("JSON lines report, --again, sheets")
            << "report.jsonl"
            << QStringList{"--again", "--sheets", "@sheets", "--technician", "Li Wei"};
    }
    void station() {
        QFETCH(QString, report);
        QFETCH(QStringList, options);
        const bool again = options.contains("--again");
        const QString tool = toolInOwnFolder();
        QVERIFY(!tool.isEmpty());
        WriteFile(path("p.profile"), kProfile);
        QFile::remove(path(report));

        // Adapter B's controllers never keep the speed and wheel block: their check fails.
        SimProcess a({"--serials", "S1,S2", "--bike-away", "300", "--bike-stay", "4000"});
        SimProcess b({"--serials", "S3,S1", "--bike-away", "1500", "--bike-stay", "4000",
                      "--ignore-write", "0x3203"});
        QVERIFY(!a.device().isEmpty() && !b.device().isEmpty());
        // Standard error is a terminal here and not a pipe, and the station writes its bell to it.
        const sim::Pty terminal = sim::OpenPty(); // standard error, for the bell
        auto closeTerminal = qScopeGuard([&] { ::close(terminal.master); });

        const bool sheets = options.contains("--sheets");
        QVERIFY(QDir(m_dir.path()).mkpath("sheets"));

        QProcess station;
        station.setStandardErrorFile(QString::fromStdString(terminal.slavePath));
        station.start(tool, QStringList{"apply", path("p.profile"), "--station", "--device",
                                        a.device(), "--device", b.device(), "--report",
                                        path(report), "--timeout", "3"} +
                                WithFolder(options, m_dir.path()));
        QVERIFY(station.waitForStarted());
        // Waits for four results, two on each adapter, before the station is stopped.
        QString out = ReadBikeLines(station, 4, 30000);
        QCOMPARE(::kill(pid_t(station.processId()), SIGINT), 0);
        QVERIFY(station.waitForFinished(10000));
        out += QString::fromUtf8(station.readAllStandardOutput());
        // Here SIGINT is the normal way to finish. Unlike status --watch, which ends by the
        // signal, the station has to print its summary and return an exit code of its own.
        QCOMPARE(station.exitStatus(), QProcess::NormalExit);
        QCOMPARE(station.exitCode(), 4); // the worst: a read-back that differs

        QStringList lines = BikeLines(out);
        QCOMPARE(lines.size(), 4);
        // Looks for adapter and serial number together, since S1 appears on both adapters. A
        // missing line gives an empty text, and the check on it fails.
        const auto line = [&](const QString& adapter, const QString& serial) {
            return lines.filter("  " + adapter + "  " + serial + "  ").value(0);
        };
        QVERIFY2(line(a.device(), "S1")
                     .contains("  OK  written and read back alike: "
                               "wheelSize, circumference"),
                 qPrintable(out));
        QVERIFY(line(a.device(), "S2").contains("  OK  "));
        QVERIFY(line(b.device(), "S3").contains("  FAILED  verification failed"));
        QVERIFY2(line(b.device(), "S1")
                     .contains(again ? "  FAILED  verification failed"
                                     : "  SKIPPED  already done in this run"),
                 qPrintable(out));
        QVERIFY2(out.endsWith(again ? "Station ended: 2 bikes done, 2 failed, 0 skipped.\n"
                                    : "Station ended: 2 bikes done, 1 failed, 1 skipped.\n"),
                 qPrintable(out));

        // The bell is the byte 0x07, and one read is enough because the failures have all been
        // reported by now.
        char buffer[4096];
        const ssize_t n = ::read(terminal.master, buffer, sizeof buffer);
        QVERIFY(n > 0 && QByteArray(buffer, int(n)).contains('\a'));

        // A sheet for each bike done, with what the station changed on it; none for a failure.
        const QStringList pdfs = QDir(path("sheets")).entryList({"*.pdf"}, QDir::Files, QDir::Name);
        // S1 and S2 are done on adapter A and each get a sheet. The failed bikes of adapter B get
        // none, and neither does the row without --sheets.
        QCOMPARE(pdfs.size(), sheets ? 2 : 0);
        if (sheets) {
            const QRegularExpression name("^VT-500M_(S1|S2)_\\d{8}_\\d{6}_sheet\\.pdf$");
            for (const QString& pdf : pdfs) {
                QVERIFY2(name.match(pdf).hasMatch(), qPrintable(pdf));
                QProcess text;
                // pdftotext has to be installed, since the content is checked as a reader sees it.
                // The option keeps a row of the table together on one line.
                text.start("pdftotext", {"-layout", path("sheets/" + pdf), "-"});
                QVERIFY(text.waitForFinished(30000));
                const QString page = QString::fromUtf8(text.readAllStandardOutput());
                QVERIFY2(page.contains(QRegularExpression(
                             "\\n\\s*Wheel diameter\\(inch\\)\\s+27\\.5 inch → 29 inch\\s*\\n")),
                         qPrintable(page));
                for (const char* words : {"Changed today", "Technician: Li Wei"}) {
                    QVERIFY2(page.contains(words), qPrintable(page));
                }
            }
        }

        // Each row names the profile and its file's SHA-256, the time with its offset, and for
        // a failed check the fields the controller did not take.
        const QString sha256 = QString::fromLatin1(
            QCryptographicHash::hash(kProfile, QCryptographicHash::Sha256).toHex());
        const QRegularExpression offsetTime(
            QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d(Z|[+-]\\d\\d:\\d\\d)$"));
        QFile file(path(report));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> rows = file.readAll().trimmed().split('\n');
        QList<QJsonObject> bikes;
        if (report.endsWith(".csv")) {
            // The header and one row for each of the four bikes.
            QCOMPARE(rows.size(), 5);
            const QStringList header = CsvFields(QString::fromUtf8(rows[0]));
            QCOMPARE(header,
                     (QStringList{"time", "adapter", "serialNumber", "model", "result", "reason",
                                  "exitCode", "profile", "profileSha256", "notTaken"}));
            for (const QByteArray& row : rows.mid(1)) {
                const QStringList fields = CsvFields(QString::fromUtf8(row));
                QCOMPARE(fields.size(), header.size());
                // Builds from the CSV row the same object that a line of the JSON report gives, so
                // one set of checks serves both. The seventh field becomes a number and the tenth,
                // names separated by spaces, an array.
                QJsonObject bike;
                for (int i = 0; i < header.size(); ++i) {
                    bike.insert(header[i], fields[i]);
                }
                bike["exitCode"] = fields[6].toInt();
                bike["notTaken"] =
                    QJsonArray::fromStringList(fields[9].split(' ', Qt::SkipEmptyParts));
                bikes.append(bike);
            }
        } else {
            QCOMPARE(rows.size(), 4);
            for (const QByteArray& row : rows) {
                bikes.append(QJsonDocument::fromJson(row).object());
            }
        }
        int failed = 0;
        for (const QJsonObject& bike : bikes) {
            QVERIFY(bike["serialNumber"].toString().startsWith('S'));
            QVERIFY2(offsetTime.match(bike["time"].toString()).hasMatch(),
                     qPrintable(bike["time"].toString()));
            QCOMPARE(bike["profile"].toString(), QStringLiteral("EU 25"));
            QCOMPARE(bike["profileSha256"].toString(), sha256);
            const bool hasFailed = bike["result"].toString() == "FAILED";
            failed += hasFailed ? 1 : 0;
            QCOMPARE(bike["exitCode"].toInt(), hasFailed ? 4 : 0);
            // Adapter B does not take the block with speed and wheel. The speed limit was right
            // already, so the two wheel fields are the ones that differ.
            const QJsonArray notTaken =
                hasFailed ? QJsonArray{"wheelSize", "circumference"} : QJsonArray{};
            QCOMPARE(bike["notTaken"].toArray(), notTaken);
        }
        QCOMPARE(failed, again ? 2 : 1);
        // Every write is in the history, with the profile's name and SHA-256.
        const Result listed = RunCli({"history"}, tool);
        // Three writes without --again, because a skipped bike is not written, and four with it. A
        // failed check counts too, since its write took place.
        QCOMPARE(listed.out.count("  profile: EU 25\n"), again ? 4 : 3);
        const QString historyJson = RunCli({"history", "--json"}, tool).out;
        QCOMPARE(historyJson.count("\"profileSha256\":\"" + sha256), again ? 4 : 3);
        // The history's lines name the fields a failed check found not taken, as the report.
        QCOMPARE(historyJson.count("\"notTaken\":[\"wheelSize\",\"circumference\"]"), failed);
    }

    // The station serves the adapters it has: one missing at the start is reported LOST and
    // BACK when it comes; the same serial number on two adapters at once is written once; and a
    // report on a full disk names the reason and keeps its lines whole.
    void stationGaps() {
        WriteFile(path("p.profile"), kProfile);
        // Both adapters show the same bike at once and keep it for a minute, so whichever comes
        // first writes it while the other has to skip it.
        SimProcess a({"--serials", "S5", "--bike-stay", "60000"});
        SimProcess b({"--serials", "S5", "--bike-stay", "60000"});
        QVERIFY(!a.device().isEmpty() && !b.device().isEmpty());
        // The path is given to the station at its start but does not exist yet. It is created
        // later as a link to a third simulator, which looks to the station like an adapter being
        // plugged in.
        const QString late = path("late-adapter");
        QFile::remove(late);
        QFile::remove(path("gaps.csv"));
        const QString tool = toolInOwnFolder();
        QVERIFY(!tool.isEmpty());
        QProcess station;
        // The report's third line finds the disk full.
        QProcessEnvironment env = testsupport::FaultEnvironment("write", "name:gaps.csv", ENOSPC);
        env.insert("FAULT_AFTER", "2");
        station.setProcessEnvironment(env);
        station.start(tool, {"apply", path("p.profile"), "--station", "--device", a.device(),
                             "--device", b.device(), "--device", late, "--report", path("gaps.csv"),
                             "--timeout", "3"});
        QVERIFY(station.waitForStarted());
        QString out;
        // Adds new output to the text gathered so far and looks through all of it. The texts may
        // therefore arrive in another order than the one in which the test asks for them.
        const auto waitFor = [&](const QString& text) {
            QElapsedTimer clock;
            clock.start();
            while (!out.contains(text) && clock.elapsed() < 20000 &&
                   station.state() == QProcess::Running) {
                station.waitForReadyRead(200);
                out += QString::fromUtf8(station.readAllStandardOutput());
            }
            return out.contains(text);
        };
        QVERIFY2(waitFor("  " + late + "  -  LOST  cannot open " + late), qPrintable(out));
        QVERIFY2(waitFor("  SKIPPED  the same serial number is being written on another adapter"),
                 qPrintable(out));
        QVERIFY2(waitFor("  S5  OK  "), qPrintable(out));
        SimProcess c({"--serials", "S7", "--bike-stay", "60000"});
        QVERIFY(QFile::link(c.device(), late));
        QVERIFY2(waitFor("  " + late + "  -  BACK  the adapter is back"), qPrintable(out));
        QVERIFY2(waitFor("  " + late + "  S7  OK  "), qPrintable(out));
        QCOMPARE(::kill(pid_t(station.processId()), SIGINT), 0);
        QVERIFY(station.waitForFinished(10000));
        out += QString::fromUtf8(station.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(station.readAllStandardError());
        // S5 and S7 are done, and the second S5 is the skipped one. The missing adapter is not
        // counted among the bikes.
        QVERIFY2(out.endsWith("Station ended: 2 bikes done, 0 failed, 1 skipped.\n"),
                 qPrintable(out));
        QVERIFY2(err.contains("gaps.csv: No space left on device; the report goes on on "
                              "standard output only"),
                 qPrintable(err));
        // No bike failed, but the report is incomplete, and the exit code has to tell a script so.
        QCOMPARE(station.exitCode(), 2); // the report is not whole
        const QByteArray report = ReadAll(path("gaps.csv"));
        QVERIFY(report.endsWith('\n'));
        const QList<QByteArray> rows = report.trimmed().split('\n');
        // Every row that is there ends with a newline. The one that met the full disk has left
        // nothing behind, not even its beginning.
        QCOMPARE(rows.size(), 3); // the header and two lines, none cut
        QVERIFY(rows[1].contains(",LOST,"));
    }

    // A sheet that cannot be written (its folder gone after the start) is named with the reason;
    // the bike is done all the same, and the station's exit code says a sheet is missing.
    void stationSheetNotWritten() {
        WriteFile(path("p.profile"), kProfile);
        const QString tool = toolInOwnFolder();
        QVERIFY(!tool.isEmpty());
        QVERIFY(QDir(m_dir.path()).mkpath("gone"));
        // The bike appears only after a second, which leaves time to remove the folder once the
        // station is running.
        SimProcess sim({"--serials", "S1", "--bike-away", "1000", "--bike-stay", "60000"});
        QVERIFY(!sim.device().isEmpty());
        QProcess station;
        station.start(tool, {"apply", path("p.profile"), "--station", "--device", sim.device(),
                             "--sheets", path("gone"), "--timeout", "3"});
        QVERIFY(station.waitForStarted());
        // Serving, on standard error: the folder was there.
        station.setReadChannel(QProcess::StandardError);
        // The first message on standard error means that the station has passed its check of the
        // folder. Removing it before that would lead to a usage error and not to the case meant
        // here.
        QVERIFY(station.waitForReadyRead(10000));
        station.setReadChannel(QProcess::StandardOutput);
        QVERIFY(QDir(path("gone")).removeRecursively());
        // The bike must be reported as done, as its settings were written and read back. Only the
        // sheet is missing, and that is told on standard error.
        QString out = ReadBikeLines(station, 1, 20000);
        QCOMPARE(::kill(pid_t(station.processId()), SIGINT), 0);
        QVERIFY(station.waitForFinished(10000));
        out += QString::fromUtf8(station.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(station.readAllStandardError());
        QVERIFY2(BikeLines(out).value(0).contains("  S1  OK  written and read back alike"),
                 qPrintable(out));
        QVERIFY2(err.contains(QRegularExpression(
                     "gone/VT-500M_S1_\\d{8}_\\d{6}_sheet\\.pdf: [^\\n]+; no settings sheet for "
                     "this bike\\n")),
                 qPrintable(err));
        QCOMPARE(station.exitCode(), 2);
        // The station may not create the folder again by itself.
        QVERIFY(!QFileInfo::exists(path("gone")));
    }

    // An adapter unplugged in the middle of a write: that bike fails with what was sent, and the
    // station keeps running until it is ended.
    void stationAdapterLost() {
        // For any model; this bike's model text starts as a formula and holds a quote and a
        // comma.
        QByteArray profile = kProfile;
        // Without this line the profile fits any model, which is needed because the controller's
        // model text is replaced below by one the profile does not name.
        profile.replace("models = VT-500M, VT-750M\n", "");
        WriteFile(path("p.profile"), profile);
        Save(path("quoted.can"),
             WithText(sim::DefaultControllerImage(), settings::modelName, "=VT-\"500\"M, x"));
        SimProcess sim({"--serials", "S9", "--bike-away", "200", "--hangup-after-writes", "3",
                        "--image", path("quoted.can")});
        QVERIFY(!sim.device().isEmpty());
        const QString tool = toolInOwnFolder();
        QVERIFY(!tool.isEmpty());
        QFile::remove(path("lost.csv"));
        QProcess station;
        station.start(tool, {"apply", path("p.profile"), "--station", "--device", sim.device(),
                             "--report", path("lost.csv")});
        QVERIFY(station.waitForStarted());
        QString out = ReadBikeLines(station, 1, 20000);
        // The station has to survive the loss. The pause gives it time to try the adapter again
        // and, if it were going to end, to do so before its state is checked.
        QTest::qWait(1500); // the adapter is looked for again meanwhile
        QCOMPARE(station.state(), QProcess::Running);
        QCOMPARE(::kill(pid_t(station.processId()), SIGINT), 0);
        QVERIFY(station.waitForFinished(10000));
        out += QString::fromUtf8(station.readAllStandardOutput());
        QCOMPARE(station.exitCode(), 3);
        // The third frame counts as sent as well when the tool sees the line close only after
        // the pause that follows it.
        const QRegularExpression reasonPattern(
            QRegularExpression::escape("  S9  FAILED  the adapter was removed (" + sim.device() +
                                       " is gone); sent before that: speedWheelBlock (0x3203), "
                                       "startupAngleBlock (0x62D9)") +
            R"((, \w+ \(0x[0-9A-F]{4}\))?; the commit was not sent$)");
        // The reason is matched up to the end of the line, so nothing may follow the remark that
        // the commit was not sent. An optional third block is allowed for.
        const QRegularExpressionMatch match = reasonPattern.match(BikeLines(out).value(0));
        QVERIFY2(match.hasMatch(), qPrintable(out));
        // Cuts off the part before the reason, whose length is taken from the same text, and keeps
        // the rest for the comparison with the report.
        const QString reason = match.captured().mid(QStringLiteral("  S9  FAILED  ").size());
        QVERIFY(out.endsWith("Station ended: 0 bikes done, 1 failed, 0 skipped.\n"));

        // Every row of the report parses back into the header's fields.
        QFile report(path("lost.csv"));
        QVERIFY(report.open(QIODevice::ReadOnly));
        const QStringList rows =
            QString::fromUtf8(report.readAll()).split('\n', Qt::SkipEmptyParts);
        // The header, the failed bike and the lost adapter. The model text with its comma and
        // quotes must not have split a row into more fields.
        QCOMPARE(rows.size(), 3); // the bike, then the adapter lost
        const QStringList header = CsvFields(rows[0]);
        const QStringList bike = CsvFields(rows[1]);
        QCOMPARE(bike.size(), header.size());
        // The columns are looked up by their names in the header, so the test does not depend on
        // their order.
        const QStringList lost = CsvFields(rows[2]);
        QCOMPARE(lost[header.indexOf("result")], QStringLiteral("LOST"));
        QCOMPARE(lost[header.indexOf("reason")],
                 "the adapter was removed (" + sim.device() + " is gone)");
        // A text a spreadsheet would take for a formula stays text.
        QCOMPARE(bike[header.indexOf("model")], QStringLiteral("'=VT-\"500\"M, x"));
        QCOMPARE(bike[header.indexOf("reason")], reason);
        QCOMPARE(bike[header.indexOf("result")], QStringLiteral("FAILED"));
    }
};

// Creates a QCoreApplication without a window system, so the tests run without a display; QProcess
// and the waiting functions need no more than that. The include after it is the moc output,
// required because the class with Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
