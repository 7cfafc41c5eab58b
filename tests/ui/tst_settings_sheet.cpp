// The settings sheet as a PDF: one A4 page whose text, extracted with pdftotext, holds every
// setting with its caption (in the window's language) and unit; and System's Export settings
// sheet... in the window.
#include "platform/ini_profile.h"
#include "portconfig/port_settings.h"
#include "settings/compare.h"
#include "settings/fields.h"
#include "settings/settings_file.h"
#include "settings/sheet.h"
#include "sim/simulated_debugger.h"
#include "tests/support/find.h"
#include "tests/support/read_all.h"
#include "tests/support/scripted_prompts.h"
#include "ui/codecs.h"
#include "ui/language.h"
#include "ui/main_window.h"
#include "ui/settings_sheet.h"
#include "ui/status_line.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace ui;

using Kind = ScriptedPrompts::Kind;
using testsupport::Find;

namespace {

// Standard output of a poppler tool run on the file, or a note why there is none.
QString Poppler(const QString& tool, const QStringList& args) {
    if (QStandardPaths::findExecutable(tool).isEmpty()) {
        return QStringLiteral("<%1 is missing: install poppler-utils>").arg(tool);
    }
    QProcess process;
    process.start(tool, args);
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        return QStringLiteral("<%1 failed: %2>").arg(tool, process.readAllStandardError());
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString PdfText(const QString& path) {
    return Poppler(QStringLiteral("pdftotext"), {"-layout", "-enc", "UTF-8", path, "-"});
}

// A line of the page holding the cells in order, apart by blanks only.
bool HasLine(const QString& text, const QStringList& cells) {
    QStringList quoted;
    for (const QString& cell : cells) {
        quoted << QRegularExpression::escape(cell);
    }
    return QRegularExpression("^\\s*" + quoted.join("\\s+") + "\\s*$",
                              QRegularExpression::MultilineOption)
        .match(text)
        .hasMatch();
}

// Every row of the sheet in the page's text, as the page's table and level grid place them.
void CheckRows(const QString& text, const settings::Sheet& sheet, qint32 flag) {
    for (const settings::SheetRow& row : sheet.controller) {
        QVERIFY2(HasLine(text, {SheetCaptionText(row, flag), QString::fromLatin1(row.value)}),
                 qPrintable(SheetCaptionText(row, flag) + "\n" + text));
    }
    for (const settings::Field& field : settings::NumericFields) {
        QStringList cells;
        for (const settings::SheetRow& row : sheet.settings) {
            if (row.field.field != &field) {
                continue;
            }
            if (cells.isEmpty()) {
                settings::SheetRow caption = row;
                caption.number = field.count > 1 ? 0 : row.number;
                cells << SheetCaptionText(caption, flag);
            }
            // A whole speed limit as the window's field shows it: "25", not "25.00".
            QString value = QString::fromStdString(row.value);
            if (field.format == settings::Format::SpeedLimit && value.endsWith(".00")) {
                value.chop(3);
            }
            cells << value;
            if (field.count == 1 || row.field.index + 1 == field.count) {
                if (!row.unit.empty()) {
                    cells << QString::fromStdString(row.unit);
                }
            }
        }
        QVERIFY2(HasLine(text, cells), qPrintable(cells.join('|') + "\n" + text));
    }
}

} // namespace

class TestSettingsSheet : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<TForm1> m_form;

    // The window as after a complete Read All of this image.
    void readController(const settings::SettingsImage& image) {
        testsupport::ShowReadAll(*m_form, *m_state, image);
    }

  private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_state = std::make_unique<AppState>();
        m_prompts = std::make_unique<ScriptedPrompts>();
        m_form = std::make_unique<TForm1>(*m_state, *m_prompts, m_dir->path());
        m_form->Timer1().stop();
    }
    void cleanup() { m_form.reset(); }

    void page_data() {
        QTest::addColumn<qint32>("flag");
        QTest::addColumn<QString>("shop");
        QTest::newRow("English") << 0 << "";
        QTest::newRow("English, shop") << 0 << "Velo Nord & Co";
        QTest::newRow("Chinese") << 1 << "";
        QTest::newRow("Chinese, shop") << 1 << QString::fromUtf8("北京自行车行");
    }

    // The widest texts a controller holds wrap within their column and the page keeps every
    // setting: nothing runs off the margin or the foot of the page.
    void widestTexts() {
        settings::SettingsImage image = sim::DefaultControllerImage();
        const QByteArray wide(64, 'W');
        for (const settings::Block* block : settings::TextBlocks) {
            std::copy(wide.begin(), wide.end(), image.bytes.begin() + block->offset);
            image.bytes[block->lengthAt()] = std::uint8_t(wide.size());
        }
        const settings::Sheet sheet = settings::MakeSheet(image);
        const QString path = m_dir->filePath("wide.pdf");
        QFile file(path);
        const QByteArray pdf = SettingsSheetPdf(
            sheet, {QString(60, 'M'), QDate(2026, 3, 4), 1, "/" + QString(200, 'x') + ".can"});
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(pdf) == pdf.size());
        file.close();
        const QString info = Poppler(QStringLiteral("pdfinfo"), {path});
        QVERIFY2(HasLine(info, {"Pages:", "1"}), qPrintable(info));
        // Every word within the margins of 18 mm (51 pt) of the 595 pt wide page.
        const QString boxes = Poppler(QStringLiteral("pdftotext"), {"-bbox", path, "-"});
        const QRegularExpression word("xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\"");
        int words = 0;
        for (const QRegularExpressionMatch& m : word.globalMatch(boxes)) {
            ++words;
            QVERIFY2(m.captured(1).toDouble() >= 50 && m.captured(2).toDouble() <= 545,
                     qPrintable(m.captured(0)));
        }
        QVERIFY2(words > 50, qPrintable(boxes));
        // Text beyond the page's edge is not extracted.
        QString text = PdfText(path);
        text.remove(QRegularExpression("\\s"));
        QCOMPARE(text.count(QString(64, 'W')), 4);
        QVERIFY2(text.contains(QString(200, 'x')), qPrintable(text));
        QVERIFY2(text.contains(QString::fromUtf8("速度分档(%)3040506070809095100%")),
                 qPrintable(text));
    }
    void page() {
        QFETCH(qint32, flag);
        QFETCH(QString, shop);
        const settings::Sheet sheet = settings::MakeSheet(sim::DefaultControllerImage());
        const QByteArray pdf =
            SettingsSheetPdf(sheet, {shop, QDate(2026, 3, 4), flag, QStringLiteral("A note.")});
        QVERIFY(pdf.startsWith("%PDF-"));
        const QString path = m_dir->filePath("sheet.pdf");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(pdf) == pdf.size());
        file.close();

        const QString info = Poppler(QStringLiteral("pdfinfo"), {path});
        QVERIFY2(HasLine(info, {"Pages:", "1"}), qPrintable(info));
        QVERIFY2(info.contains(QRegularExpression(
                     "Page size:\\s+595(\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A4\\)")),
                 qPrintable(info));

        const QString text = PdfText(path);
        QVERIFY2(HasLine(text, {"Settings sheet"}), qPrintable(text));
        QVERIFY2(HasLine(text, {"Date:", "2026-03-04"}), qPrintable(text));
        QVERIFY2(HasLine(text, {"A note."}), qPrintable(text));
        QCOMPARE(!shop.isEmpty() && HasLine(text, {shop}), !shop.isEmpty());
        CheckRows(text, sheet, flag);
        // The Chinese page has the window's Chinese captions, the English none of them.
        QCOMPARE(text.contains(QString::fromUtf8("限速(km/h)")), flag != 0);
        QCOMPARE(text.contains(QString::fromUtf8("Speed limit(km/h)")), flag == 0);
    }

    // Without a complete read or a loaded file there is nothing to put on a sheet.
    void exportNeedsSettings() {
        m_prompts->fileNames = {m_dir->filePath("sheet.pdf")};
        Find<QAction>(m_form.get(), "ExportSheet1")->trigger();
        QCOMPARE(m_prompts->calls.size(), 1);
        QCOMPARE(m_prompts->calls[0].kind, Kind::Warning);
        QCOMPARE(m_prompts->calls[0].text, MessageText(Message::ReadAllFirst, 0));
        QVERIFY(!QFile::exists(m_dir->filePath("sheet.pdf")));
    }

    // The sheet shows what the controller holds, not an edit waiting for Write All, and names
    // the shop of eBikeSet.ini.
    void exportFromController() {
        platform::WriteProfileString(portconfig::PortSettingsPath(m_dir->path()), "Options",
                                     "ShopName", "Velo Nord");
        settings::SettingsImage image = sim::DefaultControllerImage();
        settings::Set(image, settings::speedLimit, 2500);
        readController(image);
        Find<TSpinEdit>(m_form.get(), "speedlimit")->setValue(32);
        m_prompts->calls.clear();
        m_prompts->fileNames = {m_dir->filePath("bike")};
        Find<QAction>(m_form.get(), "ExportSheet1")->trigger();
        QCOMPARE(m_prompts->calls.size(), 1);
        QCOMPARE(m_prompts->calls[0].kind, Kind::SaveFile);
        QVERIFY2(m_prompts->calls[0].start.endsWith("/VT-500M_VT5M2024110701_" +
                                                    QDate::currentDate().toString("yyyyMMdd") +
                                                    "_sheet.pdf"),
                 qPrintable(m_prompts->calls[0].start));
        const QString text = PdfText(m_dir->filePath("bike.pdf"));
        QVERIFY2(HasLine(text, {"Velo Nord"}), qPrintable(text));
        // As the window's field shows it.
        QVERIFY2(HasLine(text, {"Speed limit(km/h)", "25", "km/h"}), qPrintable(text));
        QVERIFY2(!text.contains("not read from a controller"), qPrintable(text));
        QCOMPARE(m_form->status().message->text(),
                 "Settings sheet saved to " +
                     QDir::toNativeSeparators(m_dir->filePath("bike.pdf")) +
                     "; it shows the controller's settings, without the fields changed and not "
                     "written yet (1)");
    }

    // A file shown in the window gives its sheet, which says where the settings come from.
    void exportFromFile() {
        const QString can = m_dir->filePath("bike.can");
        settings::SaveSettingsFile(can.toStdString(), sim::DefaultControllerImage());
        m_form->openSettingsFile(can.toStdString());
        m_prompts->fileNames = {m_dir->filePath("sheet.pdf")};
        Find<QAction>(m_form.get(), "ExportSheet1")->trigger();
        const QString text = PdfText(m_dir->filePath("sheet.pdf"));
        QVERIFY2(text.contains("The settings of the file " + QDir::toNativeSeparators(can) +
                               ", not read from a controller."),
                 qPrintable(text));
        QVERIFY2(HasLine(text, {"Model", "VT-500M"}), qPrintable(text));
    }

    // A sheet that cannot be saved says why and leaves nothing behind.
    void exportFailure() {
        const QString can = m_dir->filePath("bike.can");
        settings::SaveSettingsFile(can.toStdString(), sim::DefaultControllerImage());
        m_form->openSettingsFile(can.toStdString());
        m_prompts->fileNames = {m_dir->filePath("missing/sheet.pdf")};
        Find<QAction>(m_form.get(), "ExportSheet1")->trigger();
        QCOMPARE(m_prompts->calls.last().kind, Kind::Warning);
        QVERIFY2(m_prompts->calls.last().text.startsWith(
                     "The settings sheet could not be saved to " +
                     QDir::toNativeSeparators(m_dir->filePath("missing/sheet.pdf")) + ": "),
                 qPrintable(m_prompts->calls.last().text));
        QVERIFY(!QFile::exists(m_dir->filePath("missing")));
    }
};

QTEST_MAIN(TestSettingsSheet)
#include "tst_settings_sheet.moc"
