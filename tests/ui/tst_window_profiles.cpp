// System → Apply profile... and Save as profile... in the window: a profile is checked against
// the controller read on this link, its values go into the fields as changes that only Write All
// sends, and the changed fields make a profile that applies back to the same values.
#include "settings/fields.h"
#include "settings/profile.h"
#include "sim/simulated_debugger.h"
#include "tests/support/find.h"
#include "tests/support/read_all.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/window_probe.h"
#include "ui/codecs.h"
#include "ui/main_window.h"
#include "ui/status_line.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace ui;

using Kind = ScriptedPrompts::Kind;
using testsupport::Find;

class TestWindowProfiles : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<TForm1> m_form;

    // The window as after a complete Read All of the simulator's controller.
    void readController() {
        testsupport::ShowReadAll(*m_form, *m_state, sim::DefaultControllerImage());
        WindowProbe::markChanges(*m_form);
        m_prompts->calls.clear();
    }
    QString write(const QString& name, const QByteArray& text) {
        QFile file(m_dir->filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
            return {};
        }
        return file.fileName();
    }
    int speedLimitField() { return Find<TSpinEdit>(m_form.get(), "speedlimit")->Value(); }

  private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_state = std::make_unique<AppState>();
        m_prompts = std::make_unique<ScriptedPrompts>();
        m_form = std::make_unique<TForm1>(*m_state, *m_prompts, m_dir->path());
        WindowProbe::supervisionTimer(*m_form).stop();
    }
    void cleanup() { m_form.reset(); }

    void applyNeedsController() {
        m_prompts->fileNames = {write("eu.profile", "[profile]\nname=EU\n[settings]\n")};
        Find<QAction>(m_form.get(), "ApplyProfile1")->trigger();
        QCOMPARE(m_prompts->calls.size(), 1);
        QCOMPARE(m_prompts->calls[0].kind, Kind::Warning);
        QVERIFY2(m_prompts->calls[0].text.contains("no controller was read on this link"),
                 qPrintable(m_prompts->calls[0].text));
    }

    // A profile for other controllers or with a bad line changes no field and says why.
    void applyRefused_data() {
        QTest::addColumn<QByteArray>("profile");
        QTest::addColumn<QString>("why");
        QTest::newRow("other model")
            << QByteArray("[profile]\nname=EU\nmodels=VT-750M, VT-900\n[settings]\nspeedLimit=32\n")
            << "it is not meant for this controller (model 'VT-500M' on the controller, the "
               "profile is for VT-750M, VT-900).";
        QTest::newRow("other hardware")
            << QByteArray("[profile]\nname=EU\nhardware=HW-V3.0\n[settings]\nspeedLimit=32\n")
            << "it is not meant for this controller (hardware version 'HW-V2.1' on the "
               "controller, the profile is for HW-V3.0).";
        // What is wrong comes as data, worded by the window in its language, each on its line.
        QTest::newRow("unknown field")
            << QByteArray("[profile]\nname=EU\n[settings]\nspeedLimit=32\nturbo=1\n")
            << ":\nline 5: turbo=1: unknown field turbo";
        QTest::newRow("level passes would change it")
            << QByteArray("[profile]\nname=EU\n[settings]\nlevelSpeedLimit[9]=10\n")
            << ":\nline 4: levelSpeedLimit[9]: the level passes before a write would make it 95, "
               "as the level below it is higher; a profile must be in order";
        QTest::newRow("grammar and values, Chinese")
            << QByteArray("[profile]\nname=EU\n[settings]\nspeedLimit 25\nspeedlimt=20\n"
                          "speedLimit=25 mph\n")
            << QString::fromUtf8(
                   "：\n第 4 行：应为 FIELD = VALUE、[节] 或注释，而不是“speedLimit 25”\n"
                   "第 5 行：speedlimt=20：未知字段 speedlimt（是否指 speedLimit？）\n"
                   "第 6 行：speedLimit=25 mph：单位“mph”：请写 km/h");
        QTest::newRow("not a profile file, Chinese")
            << QByteArray(70 * 1024, '#') << QString::fromUtf8("：\n大于 64 KiB，不是配置文件");
        // The window words the mismatch in its language; the file dialog's filter too.
        QTest::newRow("other model and hardware, Chinese")
            << QByteArray("[profile]\nname=EU\nmodels=VT-750M\nhardware=HW-V3.0\n"
                          "[settings]\nspeedLimit=32\n")
            << QString::fromUtf8(
                   "它不适用于此控制器（控制器的型号为“VT-500M”，配置文件适用于 "
                   "VT-750M；控制器的硬件版本为“HW-V2.1”，配置文件适用于 HW-V3.0）。");
    }
    void applyRefused() {
        QFETCH(QByteArray, profile);
        QFETCH(QString, why);
        const bool chinese = QString(QTest::currentDataTag()).endsWith("Chinese");
        readController();
        if (chinese) {
            Find<QAction>(m_form.get(), "EnglishChinese1")->trigger();
        }
        const QString path = write("eu.profile", profile);
        m_prompts->fileNames = {path};
        Find<QAction>(m_form.get(), "ApplyProfile1")->trigger();
        QCOMPARE(m_prompts->calls.last().kind, Kind::Warning);
        QCOMPARE(m_prompts->calls[m_prompts->calls.size() - 2].text,
                 chinese ? QString::fromUtf8("配置文件 *.profile|*.profile")
                         : QStringLiteral("profile *.profile|*.profile"));
        const QString text = m_prompts->calls.last().text;
        QVERIFY2(text.startsWith(
                     chinese
                         ? QString::fromUtf8("配置文件 ") + QDir::toNativeSeparators(path) +
                               QString::fromUtf8(" 未应用")
                         : "The profile " + QDir::toNativeSeparators(path) + " is not applied:"),
                 qPrintable(text));
        QVERIFY2(text.contains(why.replace('@', path)), qPrintable(text));
        QCOMPARE(speedLimitField(), 25);
        QCOMPARE(WindowProbe::status(*m_form).changes->text(), QString());
    }

    // The profile's values stand in the fields over the controller's, marked; Write All's
    // confirmation lists them against the controller, and nothing is sent before it.
    void applyPutsValuesInFields() {
        readController();
        m_prompts->fileNames = {write("eu.profile",
                                      "# shop EU\n[profile]\nname=EU 32\nmodels=VT-500M\n"
                                      "hardware=HW-V2.1\n[settings]\nspeedLimit = 32 km/h\n"
                                      "levelAcceleration[3] = 3\n")};
        Find<TSpinEdit>(m_form.get(), "startupangle")->setValue(120); // gone: the controller's
        m_prompts->choices = {0};                                     // Discard the change
        Find<QAction>(m_form.get(), "ApplyProfile1")->trigger();
        QCOMPARE(m_prompts->calls.size(), 2); // the question and the open dialog
        QCOMPARE(m_prompts->calls[0].kind, Kind::Choose);
        QCOMPARE(m_prompts->calls[0].details, QStringLiteral("Discard|Cancel"));
        QCOMPARE(speedLimitField(), 32);
        QCOMPARE(Find<TSpinEdit>(m_form.get(), "SpinEdit_6010_3")->Value(), 3);
        QCOMPARE(Find<TSpinEdit>(m_form.get(), "startupangle")->Value(), 90);
        QCOMPARE(settings::Get(WindowProbe::session(*m_form).image(), settings::speedLimit), 2500);
        QVERIFY2(WindowProbe::status(*m_form).message->text().contains(
                     ", changes against the controller: 2; "),
                 qPrintable(WindowProbe::status(*m_form).message->text()));

        m_state->settingsRead = true;
        Find<QToolButton>(m_form.get(), "Btn_Save")->setEnabled(true);
        m_form->Btn_Save1Click(); // answered No
        QCOMPARE(m_prompts->calls.last().kind, Kind::Confirm);
        QCOMPARE(m_prompts->calls.last().details,
                 QString("Controller: model VT-500M, serial number VT5M2024110701, hardware "
                         "HW-V2.1, software SW-V1.6.3\n"
                         "Speed limit(km/h): 25.00 km/h \u2192 32.00 km/h\n"
                         "Acceleration(1-8) 3: 2 \u2192 3"));
    }

    // A wheel size outside the list goes into the fields only when the user confirms it.
    void applyUnlistedWheelSize_data() {
        QTest::addColumn<bool>("answer");
        QTest::newRow("confirmed") << true;
        QTest::newRow("declined") << false;
    }
    void applyUnlistedWheelSize() {
        QFETCH(bool, answer);
        readController();
        m_prompts->fileNames = {
            write("odd.profile", "[profile]\nname=odd\n[settings]\nwheelSize = 30\n")};
        m_prompts->confirmAnswers = {answer};
        Find<QAction>(m_form.get(), "ApplyProfile1")->trigger();
        QCOMPARE(m_prompts->calls.size(), 2);
        QCOMPARE(m_prompts->calls[1].kind, Kind::Confirm);
        QVERIFY2(m_prompts->calls[1].text.contains("sets the wheel size 30, which is not in the "
                                                   "wheel-size list"),
                 qPrintable(m_prompts->calls[1].text));
        QCOMPARE(Find<TComboBox>(m_form.get(), "rimzise_inch")->currentText(),
                 answer ? QStringLiteral("30") : QStringLiteral("27.5"));
    }

    // The changed fields make a profile for this model and hardware that applies back.
    void saveAndApplyBack() {
        readController();
        Find<TSpinEdit>(m_form.get(), "speedlimit")->setValue(32);
        Find<TSpinEdit>(m_form.get(), "SpinESpinEdit_6011_42")->setValue(45); // current level 3
        const QString path = m_dir->filePath("mine");
        m_prompts->fileNames = {path};
        m_prompts->texts = {"mine for EU"};
        Find<QAction>(m_form.get(), "SaveAsProfile1")->trigger();
        // The name is asked for, the file's name proposed.
        QCOMPARE(m_prompts->calls[1].kind, Kind::Text);
        QCOMPARE(m_prompts->calls[1].start, QStringLiteral("mine"));
        QFile file(path + ".profile");
        QVERIFY(file.open(QIODevice::ReadOnly));
        const settings::ParsedProfile parsed = settings::ParseProfile(file.readAll().toStdString());
        QVERIFY(parsed.errors.empty());
        QCOMPARE(parsed.profile.name, "mine for EU");
        QCOMPARE(parsed.profile.models, std::vector<std::string>{"VT-500M"});
        QCOMPARE(parsed.profile.hardware, std::vector<std::string>{"HW-V2.1"});
        QStringList settings;
        for (const settings::ProfileSetting& s : parsed.profile.settings) {
            settings << QString::fromStdString(s.name + "=" + s.value);
        }
        QCOMPARE(settings, (QStringList{"speedLimit=32", "levelCurrentLimit[3]=45"}));

        // A fresh window on the same controller: the profile gives the same fields.
        m_form = std::make_unique<TForm1>(*m_state, *m_prompts, m_dir->path());
        WindowProbe::supervisionTimer(*m_form).stop();
        readController();
        m_prompts->fileNames = {path + ".profile"};
        Find<QAction>(m_form.get(), "ApplyProfile1")->trigger();
        QCOMPARE(speedLimitField(), 32);
        QCOMPARE(Find<TSpinEdit>(m_form.get(), "SpinESpinEdit_6011_42")->Value(), 45);
    }

    void saveNeedsChanges() {
        readController();
        Find<QAction>(m_form.get(), "SaveAsProfile1")->trigger();
        QCOMPARE(m_prompts->calls.size(), 1);
        QCOMPARE(m_prompts->calls[0].kind, Kind::Information);
        QVERIFY(m_prompts->calls[0].text.startsWith("No field is changed"));
    }
};

QTEST_MAIN(TestWindowProfiles)
#include "tst_window_profiles.moc"
