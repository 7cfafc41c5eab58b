// The profile grammar: what a person may write, and every mistake named on its line.
#include "settings/profile.h"

#include "cli/edit.h"

#include <QTest>

using namespace settings;

namespace {

// As the command-line tool words them.
QString Errors(const ParsedProfile& parsed) {
    // All errors become one text, a line for each, so a single comparison covers their number,
    // order, line and wording. No errors give an empty text.
    QStringList lines;
    for (const ProfileError& error : parsed.errors) {
        // The parser reports a problem code with its values, and the command-line tool supplies
        // the sentence. Changing the wording there therefore breaks the expectations here.
        rules::InputError worded{error.problem, {}, error.line, {}};
        for (const std::string& value : error.values) {
            worded.values.append(QString::fromStdString(value));
        }
        lines.append(QStringLiteral("%1: %2").arg(error.line).arg(cli::InputErrorText(worded)));
    }
    return lines.join('\n');
}

// Joins the settings as "line name=value" with semicolons, which lets a table row state order and
// line numbers in one string.
QString Settings(const Profile& profile) {
    QStringList lines;
    for (const ProfileSetting& setting : profile.settings) {
        lines.append(
            QStringLiteral("%1 %2=%3")
                .arg(setting.line)
                .arg(QString::fromStdString(setting.name), QString::fromStdString(setting.value)));
    }
    return lines.join(';');
}

const QByteArray kHead = "[profile]\nname = EU\n[settings]\n";

} // namespace

class TestProfile : public QObject {
    Q_OBJECT
  private slots:
    // Good files: what they hold, line by line.
    void good_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("models");
        QTest::addColumn<QStringList>("hardware");
        QTest::addColumn<QString>("settings"); // "line name=value;..."
        QTest::newRow("plain") << kHead + "speedLimit = 25\n"
                               << "EU" << QStringList{} << QStringList{} << "4 speedLimit=25";
        QTest::newRow("comments, blanks, CRLF, BOM, tabs")
            << QByteArray("\xEF\xBB\xBF# shop profile\r\n\r\n ; note\r\n[profile]\r\n"
                          "\tname\t=  EU 25 km/h  \r\n[settings]\r\nwheelSize=27.5\r\n")
            << "EU 25 km/h" << QStringList{} << QStringList{} << "7 wheelSize=27.5";
        QTest::newRow("models and hardware lists")
            << QByteArray("[profile]\nname=A\nmodels = VT-500M , VT-750M\nhardware=HW-V2.1\n"
                          "[settings]\nspeedLimit=no limit\n")
            << "A" << QStringList{"VT-500M", "VT-750M"} << QStringList{"HW-V2.1"}
            << "6 speedLimit=no limit";
        // `[03]` is stored as `[3]`, so later code meets one spelling for each level. `[settings]`
        // may come first, and a name is only required somewhere in the file.
        QTest::newRow("levels, leading zeros dropped, sections in any order")
            << QByteArray("[settings]\nlevelSpeedLimit[03] = 50 %\nlevelSpeedLimit[4]=60\n"
                          "[profile]\nname=B\n")
            << "B" << QStringList{} << QStringList{}
            << "2 levelSpeedLimit[3]=50 %;3 levelSpeedLimit[4]=60";
        // Only the first equals sign splits the line. The field `x` is accepted too: the parser
        // checks the form of a name, not whether such a field exists.
        QTest::newRow("UTF-8 name, '=' in a value")
            << QByteArray("[profile]\nname = \xE6\xAC\xA7\xE6\xB4\xB2 a=b\n[settings]\nx=1\n")
            << QString::fromUtf8("\xE6\xAC\xA7\xE6\xB4\xB2 a=b") << QStringList{} << QStringList{}
            << "4 x=1";
    }
    void good() {
        QFETCH(QByteArray, text);
        QFETCH(QString, name);
        QFETCH(QStringList, models);
        QFETCH(QStringList, hardware);
        QFETCH(QString, settings);
        const ParsedProfile parsed = ParseProfile(text.toStdString());
        // The errors are shown on failure, since a bare false would not tell which line was
        // refused.
        QVERIFY2(parsed.errors.empty(), qPrintable(Errors(parsed)));
        QCOMPARE(QString::fromStdString(parsed.profile.name), name);
        QStringList m, h;
        for (const std::string& s : parsed.profile.models) {
            m.append(QString::fromStdString(s));
        }
        for (const std::string& s : parsed.profile.hardware) {
            h.append(QString::fromStdString(s));
        }
        QCOMPARE(m, models);
        QCOMPARE(h, hardware);
        QCOMPARE(Settings(parsed.profile), settings);
    }

    // Bad files: every error, each on its line (0: the file as a whole), in line order.
    void bad_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("errors");
        // The error stands on the second line and names the first, so both places can be found.
        QTest::newRow("field given twice") << kHead + "speedLimit=25\nspeedLimit = 20\n"
                                           << "5: speedLimit given twice (first on line 4)";
        // `[003]` and `[3]` count as the same level because the comparison uses the name without
        // leading zeros.
        QTest::newRow("level given twice in two spellings")
            << kHead + "levelSpeedLimit[3]=5\nlevelSpeedLimit[003]=6\n"
            << "5: levelSpeedLimit[3] given twice (first on line 4)";
        // The line inside the unknown section gives no error of its own, so one wrong header does
        // not produce a list of follow-up errors.
        QTest::newRow("unknown section, and what stands in it")
            << kHead + "speedLimit=25\n[motor]\npolePairs=8\n"
            << "5: unknown section [motor]; a profile has [profile] and [settings]";
        // No field is set here either, yet only the repeated section is reported, not also that
        // the profile sets nothing.
        QTest::newRow("section twice") << kHead + "[profile]\n"
                                       << "4: [profile] given twice (first on line 1)";
        QTest::newRow("unknown key of [profile]")
            << QByteArray("[profile]\nname=x\nmodel=VT\n[settings]\na=1\n")
            << "3: [profile] takes name, models and hardware, not 'model'";
        QTest::newRow("outside a section")
            << QByteArray("speedLimit=25\n") + kHead + "a=1\n"
            << "1: 'speedLimit' outside a section: put it under [profile] or [settings]";
        QTest::newRow("no equals sign")
            << kHead + "speedLimit 25\n"
            << "4: expected FIELD = VALUE, a [section] or a comment, not 'speedLimit 25'";
        // A level takes at most three digits here: `[003]` passes in the row above, `[1234]` does
        // not. The last line begins with a bracket and is therefore read as a section header, not
        // as a field.
        QTest::newRow("bad field names")
            << kHead + "speed limit=1\nlevel[x]=2\nlevelSpeedLimit[1234]=4\n[1]a=3\n"
            << "4: 'speed limit' is no field name (FIELD or FIELD[LEVEL])\n"
               "5: 'level[x]' is no field name (FIELD or FIELD[LEVEL])\n"
               "6: 'levelSpeedLimit[1234]' is no field name (FIELD or FIELD[LEVEL])\n"
               "7: unknown section [1]a=3; a profile has [profile] and [settings]";
        // Two commas in a row enclose an empty text, and a key with nothing after it counts as a
        // list with one empty text.
        QTest::newRow("empty texts in lists, empty name")
            << QByteArray("[profile]\nname=\nmodels=A,,B\nhardware=\n[settings]\na=1\n")
            << "2: name= is empty\n"
               "3: models= holds an empty text; name each one, separated by commas\n"
               "4: hardware= holds an empty text; name each one, separated by commas";
        QTest::newRow("not UTF-8") << kHead + "speedLimit=2\xFF\n"
                                   << "4: not UTF-8 text";
        // These two bytes encode a slash in a longer form than needed, which UTF-8 forbids, so
        // looking at lead and continuation bytes alone would not be enough.
        QTest::newRow("overlong UTF-8") << kHead + "a=\xC0\xAF\n"
                                        << "4: not UTF-8 text";
        QTest::newRow("sets nothing") << kHead + "# nothing yet\n"
                                      << "0: no field in [settings]: the profile sets nothing";
        QTest::newRow("no [profile]")
            << QByteArray("[settings]\na=1\n") << "0: no [profile] section with its name=";
        QTest::newRow("[profile] without a name")
            << QByteArray("# x\n[profile]\nmodels=A\n[settings]\na=1\n")
            << "2: [profile] has no name=";
        // An empty file also sets nothing, but only the missing section is reported.
        QTest::newRow("empty file") << QByteArray() << "0: no [profile] section with its name=";
    }
    void bad() {
        QFETCH(QByteArray, text);
        QFETCH(QString, errors);
        QCOMPARE(Errors(ParseProfile(text.toStdString())), errors);
    }

    // What make writes, check reads back as it was.
    void textReadsBack() {
        Profile profile;
        profile.name = "EU 25";
        profile.models = {"VT-500M", "VT-750M"};
        // The line numbers are 0 because these settings come from no file; parsing the text gives
        // them real ones, 6 and 7.
        profile.settings = {{0, "speedLimit", "no limit"}, {0, "levelSpeedLimit[3]", "50"}};
        const ParsedProfile parsed = ParseProfile(ProfileText(profile));
        QVERIFY2(parsed.errors.empty(), qPrintable(Errors(parsed)));
        QCOMPARE(parsed.profile.name, profile.name);
        QCOMPARE(parsed.profile.models, profile.models);
        // An empty list has to be left out of the text, since `hardware=` with nothing after it
        // would be refused when read back.
        QVERIFY(parsed.profile.hardware.empty());
        QCOMPARE(Settings(parsed.profile), QStringLiteral("6 speedLimit=no limit;7 "
                                                          "levelSpeedLimit[3]=50"));
    }
};

QTEST_APPLESS_MAIN(TestProfile)
#include "tst_profile.moc"
