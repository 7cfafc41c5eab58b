/*
 * Checks ConfiguredHinting(), which tells whether a family at a pixel size is to be hinted, and
 * HintedAsConfigured(), which carries that answer into a font's hinting preference. main() writes
 * a font configuration to a temporary folder and points FONTCONFIG_FILE at it before the
 * QApplication exists, so both tables of cases run against it. The expected values also depend on
 * the fonts installed on the machine.
 */
#include "platform/widgets/font_hinting.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <optional>

using platform::ConfiguredHinting;
using platform::HintedAsConfigured;

// Declares the optional to Qt's meta-type system, through which addColumn() and QFETCH pass it.
// The macro has to stand outside any namespace and ahead of those uses.
Q_DECLARE_METATYPE(std::optional<bool>)

// Fonts are hinted as the font configuration says, which the test extends by one rule of its own
// (DejaVu Serif unhinted) beside those of the installed packages: the Chinese font's package
// turns its hinting off, and DejaVu Sans is unhinted only below 7.5 points.
class TestFontHinting : public QObject {
    Q_OBJECT

  private slots:
    void configured_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<double>("pixels");
        QTest::addColumn<std::optional<bool>>("hinting");
        // No value means that the family is not found, which is a different answer from false, a
        // family found and unhinted.
        const std::optional<bool> none;
        QTest::newRow("the Chinese font") << "WenQuanYi Micro Hei" << 16.0 << std::optional(false);
        QTest::newRow("named otherwise") << "wenquanyi micro hei" << 19.0 << std::optional(false);
        QTest::newRow("hinted") << "DejaVu Sans" << 16.0 << std::optional(true);
        // At 96 dots per inch 6 pixels are 4.5 points, below the limit of 7.5, while the 16 pixels
        // of the row above are 12 points.
        QTest::newRow("unhinted when small") << "DejaVu Sans" << 6.0 << std::optional(false);
        // With size 0 the rule for small sizes must not count, so the answer is the same as at 16
        // pixels.
        QTest::newRow("any size") << "DejaVu Sans" << 0.0 << std::optional(true);
        QTest::newRow("the test's rule") << "DejaVu Serif" << 16.0 << std::optional(false);
        QTest::newRow("not installed") << QString::fromUtf8("微软雅黑") << 16.0 << none;
        QTest::newRow("no such family") << "No Such Family" << 16.0 << none;
        QTest::newRow("no family") << "" << 16.0 << none;
    }
    void configured() {
        QFETCH(QString, family);
        QFETCH(double, pixels);
        QFETCH(std::optional<bool>, hinting);
        QCOMPARE(ConfiguredHinting(family, pixels), hinting);
    }

    void applied_data() {
        QTest::addColumn<QStringList>("families");
        QTest::addColumn<QFont::HintingPreference>("asked");
        QTest::addColumn<QFont::HintingPreference>("result");
        // The first family is the one that configured_data() lists as not installed, so the answer
        // has to come from the second.
        const QStringList window{QString::fromUtf8("微软雅黑"), "WenQuanYi Micro Hei"};
        QTest::newRow("the window's")
            << window << QFont::PreferDefaultHinting << QFont::PreferNoHinting;
        // A preference other than the default is kept, although the configuration turns hinting
        // off for this family.
        QTest::newRow("chosen") << window << QFont::PreferFullHinting << QFont::PreferFullHinting;
        QTest::newRow("hinted") << QStringList{"DejaVu Sans"} << QFont::PreferDefaultHinting
                                << QFont::PreferDefaultHinting;
        // The hinted family comes first and decides; the unhinted one behind it must not turn the
        // result into PreferNoHinting.
        QTest::newRow("first installed")
            << QStringList{"DejaVu Sans", "WenQuanYi Micro Hei"} << QFont::PreferDefaultHinting
            << QFont::PreferDefaultHinting;
        QTest::newRow("none installed")
            << QStringList{"No Such Family"} << QFont::PreferDefaultHinting
            << QFont::PreferDefaultHinting;
    }
    void applied() {
        QFETCH(QStringList, families);
        QFETCH(QFont::HintingPreference, asked);
        QFETCH(QFont::HintingPreference, result);
        QFont font;
        font.setFamilies(families);
        font.setPixelSize(16);
        font.setHintingPreference(asked);
        const QFont hinted = HintedAsConfigured(font);
        QCOMPARE(hinted.hintingPreference(), result);
        // The families and the size are compared too, since only the hinting preference may differ
        // from the font passed in.
        QCOMPARE(hinted.families(), families);
        QCOMPARE(hinted.pixelSize(), 16);
    }
};

int main(int argc, char** argv) {
    // The configuration is read once, at the first font used.
    QTemporaryDir dir;
    QFile config(dir.filePath(QStringLiteral("fonts.conf")));
    // A failed setup ends with an error code, as the cases would otherwise run against the
    // machine's own configuration.
    if (!dir.isValid() || !config.open(QIODevice::WriteOnly)) {
        return 1;
    }
    config.write(R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include ignore_missing="no">/etc/fonts/fonts.conf</include>
  <match target="font">
    <test name="family"><string>DejaVu Serif</string></test>
    <edit name="hinting" mode="assign"><bool>false</bool></edit>
  </match>
</fontconfig>
)");
    // Closing flushes the text to disk, where it has to be complete before the font library opens
    // the file by name.
    config.close();
    // The last argument replaces a value already present in the environment.
    setenv("FONTCONFIG_FILE", QFile::encodeName(config.fileName()).constData(), 1);
    QApplication app(argc, argv);
    TestFontHinting test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_font_hinting.moc"
