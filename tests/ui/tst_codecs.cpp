// Image blocks into the window's fields and back.
#include "platform/widgets/prompts.h"
#include "settings/fields.h"
#include "tests/support/find.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/window_probe.h"
#include "ui/codecs.h"
#include "ui/main_window.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace ui;

using namespace settings;

using testsupport::Find;

namespace {

void SetText(SettingsImage& image, const Block& block, const QByteArray& text, int length) {
    std::copy(text.begin(), text.end(), image.bytes.begin() + block.offset);
    image.bytes[block.lengthAt()] = std::uint8_t(length);
}

SettingsImage Patterned(quint32 seed) {
    QRandomGenerator random(seed);
    SettingsImage image;
    for (auto& b : image.bytes) {
        b = std::uint8_t(random.bounded(256));
    }
    return image;
}

} // namespace

class TestCodecs : public QObject {
    Q_OBJECT

    std::unique_ptr<AppState> m_state;
    ScriptedPrompts m_prompts;
    QTemporaryDir m_dir;
    std::unique_ptr<TForm1> m_form;

  private slots:
    void init() {
        m_state = std::make_unique<AppState>();
        m_form = std::make_unique<TForm1>(*m_state, m_prompts, m_dir.path());
    }
    void cleanup() { m_form.reset(); }

    void showSpeedWheel_data();
    void showSpeedWheel();
    void collectSpeedWheel_data();
    void collectSpeedWheel();
    void untouchedWheelSizeWritesStoredBytes_data();
    void untouchedWheelSizeWritesStoredBytes();
    void failingWheelSizeEndsCollect();
    void startupAngle();
    void assistFieldsHeldInRange();
    void systemTexts_data();
    void systemTexts();
    void unnamedSensorShowsUnknow();
    void textBlocks_data();
    void textBlocks();
    void collectsTouchOnlyTheirFields();
    void writeAllSendsWhatTheCommandLineToolSends_data();
    void writeAllSendsWhatTheCommandLineToolSends();
};

void TestCodecs::showSpeedWheel_data() {
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("shownSpeed");
    QTest::addColumn<bool>("noLimit");
    QTest::addColumn<QString>("size");
    QTest::addColumn<int>("shownCircumference");
    QTest::newRow("no limit, 27.5") << 0xFFFF << 0x01B5 << 2200 << 199 << true << "27.5" << 2200;
    QTest::newRow("0xFFFE held at 199")
        << 0xFFFE << 0x01B5 << 2400 << 199 << false << "27.5" << 2306;
    QTest::newRow("2599 is 25") << 2599 << 0x2BC0 << 2000 << 25 << false << "700" << 2078;
    QTest::newRow("6 keeps any circumference") << 0 << 0x0060 << 3000 << 0 << false << "6" << 3000;
    // Sizes of no list row show as themselves, their circumference as stored.
    QTest::newRow("blank size") << 2500 << 0 << 1500 << 25 << false << "0" << 1500;
    QTest::newRow("26.3") << 2500 << (26 * 16 + 3) << 3000 << 25 << false << "26.3" << 3000;
    QTest::newRow("tenths nibble 12") << 2500 << (26 * 16 + 12) << 9 << 25 << false << "26.12" << 9;
}

void TestCodecs::showSpeedWheel() {
    QFETCH(int, speed);
    QFETCH(int, code);
    QFETCH(int, stored);
    QFETCH(int, shownSpeed);
    QFETCH(bool, noLimit);
    QFETCH(QString, size);
    QFETCH(int, shownCircumference);
    Set(WindowProbe::session(*m_form).image(), speedLimit, std::uint16_t(speed));
    Set(WindowProbe::session(*m_form).image(), wheelSizeCode, std::uint16_t(code));
    Set(WindowProbe::session(*m_form).image(), settings::circumference, std::uint16_t(stored));
    Find<QCheckBox>(m_form, "nospeedlimt")->setChecked(!noLimit);
    ShowSpeedWheel(*m_form, WindowProbe::session(*m_form).image());
    QCOMPARE(Find<TSpinEdit>(m_form, "speedlimit")->Value(), shownSpeed);
    QCOMPARE(Find<QCheckBox>(m_form, "nospeedlimt")->isChecked(), noLimit);
    QCOMPARE(Find<TComboBox>(m_form, "rimzise_inch")->currentText(), size);
    QCOMPARE(Find<TSpinEdit>(m_form, "rimzise_mm")->Value(), shownCircumference);
    QVERIFY(!WindowProbe::wheelTimer(*m_form).isActive()); // selecting from here is no close-up
}

void TestCodecs::collectSpeedWheel_data() {
    QTest::addColumn<bool>("noLimit");
    QTest::addColumn<QString>("speedText");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("no limit") << true << "25"
                              << "27.5" << QByteArray::fromHex("FFFFB501");
    QTest::newRow("25 km/h, 700") << false << "25"
                                  << "700" << QByteArray::fromHex("C409C02B");
    QTest::newRow("no integer reads 25") << false << ""
                                         << "6" << QByteArray::fromHex("C4096000");
    QTest::newRow("blank size") << false << "199"
                                << "" << QByteArray::fromHex("BC4D0000");
    QTest::newRow("26.25 halves to even") << false << "0"
                                          << "26.25" << QByteArray::fromHex("0000A201");
    QTest::newRow("26.96 sent as 26") << false << "0"
                                      << "26.96" << QByteArray::fromHex("0000A001");
    QTest::newRow("typed beyond range") << false << "500"
                                        << " 28 " << QByteArray::fromHex("BC4DC001");
}

void TestCodecs::collectSpeedWheel() {
    QFETCH(bool, noLimit);
    QFETCH(QString, speedText);
    QFETCH(QString, size);
    QFETCH(QByteArray, bytes);
    Find<QCheckBox>(m_form, "nospeedlimt")->setChecked(noLimit);
    Find<TSpinEdit>(m_form, "speedlimit")->findChild<QLineEdit*>()->setText(speedText);
    Find<TComboBox>(m_form, "rimzise_inch")->setEditText(size);
    Find<TSpinEdit>(m_form, "rimzise_mm")->setValue(2000);
    CollectSpeedWheel(*m_form, WindowProbe::session(*m_form).image());
    const auto* b = WindowProbe::session(*m_form).image().bytes.data() + speedWheelBlock.offset;
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(b), 4), bytes);
    QCOMPARE(int(Get(WindowProbe::session(*m_form).image(), circumference)), 2000);
    QCOMPARE(int(WindowProbe::session(*m_form).image().bytes[speedWheelBlock.lengthAt()]), 6);
}

void TestCodecs::untouchedWheelSizeWritesStoredBytes_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("stored");   // circumference
    QTest::addColumn<QString>("edit"); // what the user does to the size, empty: nothing
    QTest::addColumn<int>("written");  // the code collected
    QTest::addColumn<int>("writtenCircumference");
    QTest::newRow("26.3 untouched") << 0x01A3 << 2600 << "" << 0x01A3 << 2600;
    QTest::newRow("tenths nibble 15 untouched") << 0x01AF << 1000 << "" << 0x01AF << 1000;
    QTest::newRow("blank untouched") << 0 << 0 << "" << 0 << 0;
    QTest::newRow("largest code untouched") << 0xFFFF << 65535 << "" << 0xFFFF << 65535;
    QTest::newRow("26.3 retyped as 26.4") << 0x01A3 << 2600 << "26.4" << 0x01A4 << 2600;
    QTest::newRow("listed 27.5 untouched") << 0x01B5 << 2200 << "" << 0x01B5 << 2200;
}

// A size the list does not hold goes back exactly as stored unless the user changes it.
void TestCodecs::untouchedWheelSizeWritesStoredBytes() {
    QFETCH(int, code);
    QFETCH(int, stored);
    QFETCH(QString, edit);
    QFETCH(int, written);
    QFETCH(int, writtenCircumference);
    Set(WindowProbe::session(*m_form).image(), wheelSizeCode, std::uint16_t(code));
    Set(WindowProbe::session(*m_form).image(), settings::circumference, std::uint16_t(stored));
    ShowSpeedWheel(*m_form, WindowProbe::session(*m_form).image());
    if (!edit.isEmpty()) {
        Find<TComboBox>(m_form, "rimzise_inch")->setEditText(edit);
    }
    CollectSpeedWheel(*m_form, WindowProbe::session(*m_form).image());
    QCOMPARE(int(Get(WindowProbe::session(*m_form).image(), wheelSizeCode)), written);
    QCOMPARE(int(Get(WindowProbe::session(*m_form).image(), settings::circumference)),
             writtenCircumference);
}

void TestCodecs::failingWheelSizeEndsCollect() {
    WindowProbe::session(*m_form).image().bytes.fill(0x5A);
    Find<TSpinEdit>(m_form, "speedlimit")->setValue(30);
    Find<TComboBox>(m_form, "rimzise_inch")->setEditText("27,5");
    try {
        CollectSpeedWheel(*m_form, WindowProbe::session(*m_form).image());
        QFAIL("accepted");
    } catch (const WheelSizeError& e) {
        QCOMPARE(QString::fromUtf8(e.what()),
                 QStringLiteral("'27,5' is not a valid floating point value"));
    }
    QCOMPARE(int(Get(WindowProbe::session(*m_form).image(), speedLimit)), 3000);
    for (std::size_t at = 265; at <= 269; ++at) {
        QCOMPARE(int(WindowProbe::session(*m_form).image().bytes[at]), 0x5A);
    }
}

void TestCodecs::startupAngle() {
    ShowBlock(*m_form, WindowProbe::session(*m_form).image(),
              settings::startupAngleBlock); // 0 in the image
    QCOMPARE(Find<TSpinEdit>(m_form, "startupangle")->Value(), 60);
    Find<TSpinEdit>(m_form, "startupangle")->findChild<QLineEdit*>()->setText("200");
    CollectStartupAngle(*m_form, WindowProbe::session(*m_form).image());
    QCOMPARE(int(Get(WindowProbe::session(*m_form).image(), settings::startupAngle)), 180);
    QCOMPARE(Find<TSpinEdit>(m_form, "startupangle")->text(), QStringLiteral("180"));
    QCOMPARE(int(WindowProbe::session(*m_form).image().bytes[startupAngleBlock.lengthAt()]), 2);
}

void TestCodecs::assistFieldsHeldInRange() {
    Set(WindowProbe::session(*m_form).image(), levelAcceleration, 0, 2);
    Set(WindowProbe::session(*m_form).image(), levelAcceleration, 9, 3);
    Set(WindowProbe::session(*m_form).image(), rampCurve1, 600);
    Set(WindowProbe::session(*m_form).image(), rampCurve3, 0);
    ShowBlock(*m_form, WindowProbe::session(*m_form).image(), settings::assistBlock);
    QCOMPARE(Find<TSpinEdit>(m_form, "SpinEdit_6010_3")->Value(), 1);
    QCOMPARE(Find<TSpinEdit>(m_form, "SpinEdit_6010_4")->Value(), 8);
    QCOMPARE(Find<TSpinEdit>(m_form, "SpinEdit_6010_14_15")->Value(), 500);
    CollectAssistBlock(*m_form, WindowProbe::session(*m_form).image());
    QCOMPARE(int(Get(WindowProbe::session(*m_form).image(), levelAcceleration, 2)), 1);
    QCOMPARE(int(Get(WindowProbe::session(*m_form).image(), levelAcceleration, 3)), 8);
    QCOMPARE(int(Get(WindowProbe::session(*m_form).image(), rampCurve1)), 500);
    QCOMPARE(int(Get(WindowProbe::session(*m_form).image(), rampCurve3)), 1);
    QCOMPARE(int(WindowProbe::session(*m_form).image().bytes[assistBlock.lengthAt()]), 64);
}

void TestCodecs::systemTexts_data() {
    QTest::addColumn<int>("motor");
    QTest::addColumn<int>("ratio");
    QTest::addColumn<int>("lowCut");
    QTest::addColumn<QString>("motorText");
    QTest::addColumn<QString>("ratioText");
    QTest::newRow("hub") << 0 << 150 << 30000 << "Hub"
                         << "1.50";
    QTest::newRow("gearless") << 2 << 5 << 65535 << "Gearless"
                              << "0.05";
    QTest::newRow("unknown") << 7 << 0 << 0 << "Unknow"
                             << "0.00";
}

void TestCodecs::systemTexts() {
    QFETCH(int, motor);
    QFETCH(int, ratio);
    QFETCH(int, lowCut);
    QFETCH(QString, motorText);
    QFETCH(QString, ratioText);
    Set(WindowProbe::session(*m_form).image(), motorType, std::uint16_t(motor));
    Set(WindowProbe::session(*m_form).image(), reductionRatio, std::uint16_t(ratio));
    Set(WindowProbe::session(*m_form).image(), lowCutVoltage, std::uint16_t(lowCut));
    ShowBlock(*m_form, WindowProbe::session(*m_form).image(), settings::systemBlock);
    QCOMPARE(Find<QLineEdit>(m_form, "motor_type_d18")->text(), motorText);
    QCOMPARE(Find<QLineEdit>(m_form, "motor_rr_d22_d23")->text(),
             ratioText.replace('.', QLocale().decimalPoint()));
    QCOMPARE(Find<QLineEdit>(m_form, "info_lowvol")->text(), QString::number(lowCut));
}

// An unnamed code never leaves the previous controller's name on screen.
void TestCodecs::unnamedSensorShowsUnknow() {
    Set(WindowProbe::session(*m_form).image(), tempSensor, 1);
    ShowBlock(*m_form, WindowProbe::session(*m_form).image(), settings::systemBlock);
    QCOMPARE(Find<QLineEdit>(m_form, "motor_temp_d21")->text(), QStringLiteral("10K 3435"));
    Set(WindowProbe::session(*m_form).image(), tempSensor, 3);
    ShowBlock(*m_form, WindowProbe::session(*m_form).image(), settings::systemBlock);
    QCOMPARE(Find<QLineEdit>(m_form, "motor_temp_d21")->text(), QStringLiteral("Unknow"));
}

void TestCodecs::textBlocks_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("shown");
    QTest::newRow("length 0 empties") << QByteArray("HW-1") << 0 << "";
    QTest::newRow("length bounds the text") << QByteArray("HW-1.25") << 4 << "HW-1";
    QTest::newRow("zero inside") << QByteArray("ABCDE\0GH", 8) << 8 << "ABCDE";
    QTest::newRow("length beyond the block") << QByteArray(64, 'x') << 200 << QString(64, 'x');
    QTest::newRow("bytes as Latin-1") << QByteArray("\xB5V") << 2 << QString::fromUtf8("µV");
}

void TestCodecs::textBlocks() {
    QFETCH(QByteArray, data);
    QFETCH(int, length);
    QFETCH(QString, shown);
    Find<QLineEdit>(m_form, "info_software")->setText("before");
    SettingsImage& image = WindowProbe::session(*m_form).image();
    image.bytes.fill('y'); // what follows the block must never show
    SetText(image, softwareVersion, data, length);
    ShowBlock(*m_form, image, settings::softwareVersion);
    QCOMPARE(Find<QLineEdit>(m_form, "info_software")->text(), shown);
}

// Show and collect every block of an arbitrary image: nothing outside the collected fields moves.
void TestCodecs::collectsTouchOnlyTheirFields() {
    const SettingsImage original = Patterned(11);
    WindowProbe::session(*m_form).image() = original;
    ShowAllBlocks(*m_form, WindowProbe::session(*m_form).image());
    CollectSpeedWheel(*m_form, WindowProbe::session(*m_form).image());
    CollectStartupAngle(*m_form, WindowProbe::session(*m_form).image());
    CollectAssistBlock(*m_form, WindowProbe::session(*m_form).image());
    CollectSystemBlock(*m_form, WindowProbe::session(*m_form).image());
    const auto collected = [](std::size_t at) {
        return (at >= 260 && at <= 269) || (at >= 271 && at <= 279) || at == 284 || at == 285 ||
               at == 288 || at == 289 || at == 296 || at == 297 || at == 334 ||
               (at >= 375 && at <= 392) || at == 399;
    };
    for (std::size_t at = 0; at < kImageSize; ++at) {
        if (!collected(at) &&
            WindowProbe::session(*m_form).image().bytes[at] != original.bytes[at]) {
            QFAIL(qPrintable(QStringLiteral("byte %1 changed").arg(at)));
        }
    }
}

void TestCodecs::writeAllSendsWhatTheCommandLineToolSends_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("nativeDigits"); // the locale shows digits other than 0-9
    QTest::newRow("C") << "C" << false;
    QTest::newRow("Arabic, Egypt") << "ar_EG" << true;
    QTest::newRow("Persian") << "fa_IR" << true;
    QTest::newRow("German") << "de_DE" << false;
    QTest::newRow("Chinese") << "zh_CN" << false;
}

// Read from file, then Write All: the window sends the image exactly as the command-line tool
// prepares it, for arbitrary images and in every locale, where each number
// shown reads back as itself.
void TestCodecs::writeAllSendsWhatTheCommandLineToolSends() {
    QFETCH(QString, locale);
    QFETCH(bool, nativeDigits);
    const QLocale saved;
    QLocale::setDefault(QLocale(locale));
    const auto restore = qScopeGuard([&] { QLocale::setDefault(saved); });
    for (quint32 seed = 1; seed <= 12; ++seed) {
        init();
        SettingsImage original = Patterned(seed);
        if (seed % 3 == 0) {
            Set(original, wheelSizeCode, std::uint16_t(seed % 2 ? 0x01B5 : 0x0070)); // 27.5, 7
        }
        if (seed % 4 == 0) {
            Set(original, speedLimit, 0xFFFF);
        }
        WindowProbe::session(*m_form).image() = original;
        ShowAllBlocks(*m_form, WindowProbe::session(*m_form).image());
        const QString angle = Find<TSpinEdit>(m_form, "startupangle")->text();
        QCOMPARE(angle.contains(QRegularExpression("[0-9]")), !nativeDigits);
        bool ok = false;
        const double ratio =
            QLocale(locale).toDouble(Find<QLineEdit>(m_form, "motor_rr_d22_d23")->text(), &ok);
        QVERIFY2(ok, qPrintable(Find<QLineEdit>(m_form, "motor_rr_d22_d23")->text()));
        QCOMPARE(qRound(ratio * 100), int(Get(original, reductionRatio)));

        // Write All sends what the confirmation lists: this preview.
        const SettingsImage preview =
            PreviewWrite(*m_form, WindowProbe::session(*m_form).image(), true);
        if (!(preview == PrepareWrite(original))) {
            QFAIL(qPrintable(QStringLiteral("window and tool differ, seed %1").arg(seed)));
        }
    }
}

QTEST_MAIN(TestCodecs)
#include "tst_codecs.moc"
