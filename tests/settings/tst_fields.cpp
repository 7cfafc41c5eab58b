/*
 * Checks the conversions between stored controller values and the texts or numbers shown for them,
 * and the preparation of a whole settings image for sending. The first tests feed tables of values
 * to single functions: wheel size, reduction ratio, speed limit and the ordering of the nine
 * levels. The later ones use `Set` and `Get` on a `SettingsImage`, so they also rely on the field
 * offsets checked in between. `PrepareWrite` combines these rules, and its tests check both the
 * fields it corrects and the bytes it must leave alone.
 */
#include "settings/fields.h"

#include <QTest>

using namespace settings;

class TestFields : public QObject {
    Q_OBJECT
  private slots:
    void wheelSizeText_data();
    void wheelSizeText();
    void encodeWheelSize_data();
    void encodeWheelSize();
    void parseWheelSize_data();
    void parseWheelSize();
    void rejectsWheelSize_data();
    void rejectsWheelSize();
    void reductionRatioText_data();
    void reductionRatioText();
    void speedLimitArithmetic();
    void levelOrdering_data();
    void levelOrdering();
    void fieldOffsets();
    void prepareWriteBringsFieldsIntoRange();
    void prepareWriteKeepsWhatNoFieldShows();
};

void TestFields::wheelSizeText_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    // A code is the whole number times 16 plus the tenths: 0x01B5 is 437 = 27 * 16 + 5, shown as
    // 27.5.
    QTest::newRow("27.5") << 0x01B5 << "27.5";
    QTest::newRow("700") << 0x2BC0 << "700";
    QTest::newRow("6") << 0x0060 << "6";
    QTest::newRow("zero") << 0 << "0";
    // The low four bits can hold up to 15. A value above 9 is printed as it stands after the
    // point, without carrying into the whole number.
    QTest::newRow("tenths 12") << (26 * 16 + 12) << "26.12";
}

void TestFields::wheelSizeText() {
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(WheelSizeText(std::uint16_t(code))), text);
}

void TestFields::encodeWheelSize_data() {
    QTest::addColumn<double>("size");
    QTest::addColumn<int>("code");
    QTest::newRow("27.5") << 27.5 << 0x01B5;
    QTest::newRow("700") << 700.0 << 0x2BC0;
    QTest::newRow("6") << 6.0 << 0x0060;
    QTest::newRow("blank") << 0.0 << 0x0000;
    QTest::newRow("26.3") << 26.3 << (26 * 16 + 3);
    // 2.5 tenths round down to 2, while 3.5 in the next row round up to 4.
    QTest::newRow("26.25 halves to even") << 26.25 << (26 * 16 + 2);
    QTest::newRow("26.35 halves to even") << 26.35 << (26 * 16 + 4);
    // 9.6 tenths round to 10, which has no digit of its own: the tenths become 0 and the whole
    // number is not raised to 27.
    QTest::newRow("26.96 keeps whole 26") << 26.96 << (26 * 16 + 0);
    // 4096 * 16 is 65536, one more than 16 bits hold, so the code wraps to 0 without an error.
    QTest::newRow("4096 wraps") << 4096.0 << 0x0000;
    // The sum is -21, and -21 + 256 = 235 = 0xEB; the high byte stays 0.
    QTest::newRow("negative") << -1.5 << 0x00EB; // (-5 + 16 * -1) modulo 256
}

void TestFields::encodeWheelSize() {
    QFETCH(double, size);
    QFETCH(int, code);
    QCOMPARE(int(EncodeWheelSize(size)), code);
}

void TestFields::parseWheelSize_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("item") << "27.5" << 27.5;
    QTest::newRow("spaces") << "  700 " << 700.0;
    QTest::newRow("sign") << "+26" << 26.0;
    QTest::newRow("exponent") << "2.75E1" << 27.5;
    // Blank text is accepted as 0, which `EncodeWheelSize` stores as code 0.
    QTest::newRow("blank") << "" << 0.0;
    QTest::newRow("blanks and tabs") << " \t " << 0.0;
    QTest::newRow("fraction only") << ".5" << 0.5;
}

void TestFields::parseWheelSize() {
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(ParseWheelSize(text.toStdString()), value);
}

void TestFields::rejectsWheelSize_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("letters") << "abc"
                             << "'abc' is not a valid floating point value";
    QTest::newRow("comma") << "27,5"
                           << "'27,5' is not a valid floating point value";
    QTest::newRow("bare exponent") << "1e"
                                   << "'1e' is not a valid floating point value";
    QTest::newRow("two signs") << "--1"
                               << "'--1' is not a valid floating point value";
    // The message quotes the text as typed, outer blanks included, and a blank between digits is
    // an error, not skipped to give 26.
    QTest::newRow("untrimmed text quoted") << " 2 6 "
                                           << "' 2 6 ' is not a valid floating point value";
    // The syntax is right but the value exceeds the range of a double, so it gets a message of its
    // own.
    QTest::newRow("too large") << "1e400"
                               << "Wheel size '1e400' is too large";
}

void TestFields::rejectsWheelSize() {
    QFETCH(QString, text);
    QFETCH(QString, message);
    try {
        ParseWheelSize(text.toStdString());
        QFAIL("accepted");
    } catch (const WheelSizeError& e) {
        QCOMPARE(QString::fromUtf8(e.what()), message);
    }
    // 1e300 fits a double, so the encoder needs its own limit: a size this large throws, whereas
    // 4096 wraps.
    QVERIFY_THROWS_EXCEPTION(WheelSizeError, EncodeWheelSize(1e300));
}

void TestFields::reductionRatioText_data() {
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("text");
    QTest::newRow("150") << 150 << "1.50";
    // The stored number counts hundredths, and both decimals are padded with zeros: 5 gives 0.05,
    // not 0.5.
    QTest::newRow("5") << 5 << "0.05";
    QTest::newRow("max") << 65535 << "655.35";
}

void TestFields::reductionRatioText() {
    QFETCH(int, stored);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(ReductionRatioText(std::uint16_t(stored), '.')), text);
    QCOMPARE(QString::fromStdString(ReductionRatioText(std::uint16_t(stored), ',')),
             QString(text).replace('.', ','));
}

void TestFields::speedLimitArithmetic() {
    // 0xFFFF means no limit and gives an empty optional. One less, 65534, is an ordinary value:
    // hundredths are cut off, giving 655, just as 2599 gives 25 and not 26.
    QVERIFY(!SpeedLimitKmh(0xFFFF).has_value());
    QCOMPARE(*SpeedLimitKmh(0xFFFE), 655);
    QCOMPARE(*SpeedLimitKmh(2599), 25);
    // With the first argument true the speed is ignored and the no-limit value is stored.
    QCOMPARE(EncodeSpeedLimit(true, 25), std::uint16_t(0xFFFF));
    QCOMPARE(EncodeSpeedLimit(false, 25), std::uint16_t(2500));
    QCOMPARE(EncodeSpeedLimit(false, 199), std::uint16_t(19900));
}

void TestFields::levelOrdering_data() {
    QTest::addColumn<bool>("upward");
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<QList<int>>("after");
    // Each level is compared with the one before it as it stood at the start: the second rises to
    // 30, but the third sees the old 20 and rises only to 20, and the fourth sees 10 and stays.
    QTest::newRow("speed: late raise not carried")
        << false << QList<int>{30, 20, 10, 10, 10, 10, 10, 10, 10}
        << QList<int>{30, 30, 20, 10, 10, 10, 10, 10, 10};
    QTest::newRow("speed: top raised") << false << QList<int>{10, 20, 30, 40, 50, 60, 70, 80, 5}
                                       << QList<int>{10, 20, 30, 40, 50, 60, 70, 80, 80};
    // Here a raise counts for the next comparison, so the first 5 travels through all nine levels.
    QTest::newRow("acceleration: carried up")
        << true << QList<int>{5, 1, 1, 1, 1, 1, 1, 1, 1} << QList<int>(9, 5);
    QTest::newRow("acceleration: already ordered")
        << true << QList<int>{1, 1, 1, 8, 8, 8, 8, 8, 8} << QList<int>{1, 1, 1, 8, 8, 8, 8, 8, 8};
}

void TestFields::levelOrdering() {
    QFETCH(bool, upward);
    QFETCH(QList<int>, before);
    QFETCH(QList<int>, after);
    // The array has room for exactly nine values, so each row's list must hold nine.
    std::array<int, 9> levels{};
    std::copy(before.begin(), before.end(), levels.begin());
    upward ? OrderLevelsUpward(levels) : OrderLevelsDownward(levels);
    QCOMPARE(QList<int>(levels.begin(), levels.end()), after);
}

void TestFields::fieldOffsets() {
    // Image offsets as the controller lays them out.
    QCOMPARE(ImageOffset(speedLimit), std::size_t(263));
    QCOMPARE(ImageOffset(circumference), std::size_t(267));
    QCOMPARE(ImageOffset(startupAngle), std::size_t(260));
    // The index counts elements of one byte: level 8 lies at 279, so level 0 is at 271.
    QCOMPARE(ImageOffset(levelAcceleration, 8), std::size_t(279));
    QCOMPARE(ImageOffset(rampCurve3), std::size_t(296));
    QCOMPARE(ImageOffset(reductionRatio), std::size_t(357));
    QCOMPARE(ImageOffset(levelCurrentLimit), std::size_t(375));
    QCOMPARE(ImageOffset(levelSpeedLimit, 8), std::size_t(392));
    SettingsImage image;
    Set(image, lowCutVoltage, 0x1234);
    // Two-byte fields are stored low byte first.
    QCOMPARE(int(image.bytes[338]), 0x34);
    QCOMPARE(int(image.bytes[339]), 0x12);
    QCOMPARE(int(Get(image, lowCutVoltage)), 0x1234);
}

void TestFields::prepareWriteBringsFieldsIntoRange() {
    SettingsImage image;
    Set(image, speedLimit, 0xFFFE);     // 655 km/h, shown at 199
    Set(image, wheelSizeCode, 26 * 16); // 26
    Set(image, circumference, 1500);    // under 26's range: pulled up to 1881
    Set(image, startupAngle, 0);        // 60
    Set(image, rampCurve1, 600);        // 500
    Set(image, rampCurve2, 0);          // 1
    for (std::size_t i = 0; i < 9; ++i) {
        // The zeros are below the lowest allowed value 1, and the ordering then lifts them to the
        // first level's 5.
        Set(image, levelAcceleration, i == 0 ? 5 : 0, i); // 5,1,1.. carried up to 5
        // The levels run 10, 20 up to 80, and the last is 5, so it must be raised to its
        // neighbour's 80.
        Set(image, levelSpeedLimit, i == 8 ? 5 : 10 * (i + 1), i);
        Set(image, levelCurrentLimit, 200, i); // 100
    }
    const SettingsImage sent = PrepareWrite(image);
    QCOMPARE(int(Get(sent, speedLimit)), 19900);
    QCOMPARE(int(Get(sent, wheelSizeCode)), 26 * 16);
    QCOMPARE(int(Get(sent, circumference)), 1881);
    QCOMPARE(int(Get(sent, startupAngle)), 60);
    QCOMPARE(int(Get(sent, rampCurve1)), 500);
    QCOMPARE(int(Get(sent, rampCurve2)), 1);
    for (std::size_t i = 0; i < 9; ++i) {
        QCOMPARE(int(Get(sent, levelAcceleration, i)), 5);
        QCOMPARE(int(Get(sent, levelCurrentLimit, i)), 100);
    }
    QCOMPARE(int(Get(sent, levelSpeedLimit, 8)), 80);
    // The image started with zeros, so these length bytes show that `PrepareWrite` fills in the
    // size of each block it prepares.
    QCOMPARE(int(sent.bytes[speedWheelBlock.lengthAt()]), 6);
    QCOMPARE(int(sent.bytes[startupAngleBlock.lengthAt()]), 2);
    QCOMPARE(int(sent.bytes[assistBlock.lengthAt()]), 64);
    QCOMPARE(int(sent.bytes[systemBlock.lengthAt()]), 64);

    // No speed limit stays; a one-value wheel row keeps any circumference.
    Set(image, speedLimit, 0xFFFF);
    Set(image, wheelSizeCode, 6 * 16);
    Set(image, circumference, 3000);
    const SettingsImage sent2 = PrepareWrite(image);
    QCOMPARE(int(Get(sent2, speedLimit)), 0xFFFF);
    QCOMPARE(int(Get(sent2, circumference)), 3000);

    // A size of no list row (26.3, and tenths beyond 9) goes back as stored, circumference too.
    for (const int code : {26 * 16 + 3, 26 * 16 + 12, 0}) {
        Set(image, wheelSizeCode, std::uint16_t(code));
        Set(image, circumference, 1500);
        const SettingsImage sent3 = PrepareWrite(image);
        QCOMPARE(int(Get(sent3, wheelSizeCode)), code);
        QCOMPARE(int(Get(sent3, circumference)), 1500);
    }
}

void TestFields::prepareWriteKeepsWhatNoFieldShows() {
    SettingsImage image;
    for (std::size_t i = 0; i < image.bytes.size(); ++i) {
        // Neighbouring bytes differ, so a byte that was cleared, shifted or copied from next to it
        // shows up.
        image.bytes[i] = std::uint8_t(i * 7 + 3);
    }
    const SettingsImage sent = PrepareWrite(image);
    // Collected: speed/wheel 263-269, startup angle 260-262, assist 271-279, 284-285,
    // 288-289, 296-297, 334, system 375-392, 399.
    auto collected = [](std::size_t at) {
        return (at >= 260 && at <= 269) || (at >= 271 && at <= 279) || at == 284 || at == 285 ||
               at == 288 || at == 289 || at == 296 || at == 297 || at == 334 ||
               (at >= 375 && at <= 392) || at == 399;
    };
    for (std::size_t at = 0; at < image.bytes.size(); ++at) {
        // The check goes one way: collected bytes may change but need not, while a change to any
        // other byte fails the test with its offset.
        if (!collected(at) && sent.bytes[at] != image.bytes[at]) {
            QFAIL(qPrintable(QStringLiteral("byte %1 changed").arg(at)));
        }
    }
}

QTEST_APPLESS_MAIN(TestFields)
#include "tst_fields.moc"
