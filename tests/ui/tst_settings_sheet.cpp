// The settings sheet as a PDF: one A4 page whose text, extracted with pdftotext, holds every
// setting with its caption (in the window's language) and unit; and System's Export settings
// sheet... in the window.
#include "platform/ini_profile.h"
#include "platform/widgets/shape.h"
#include "portconfig/port_settings.h"
#include "settings/compare.h"
#include "settings/fields.h"
#include "settings/settings_file.h"
#include "settings/sheet.h"
#include "sheet/sheet_pdf.h"
#include "sim/simulated_debugger.h"
#include "tests/support/find.h"
#include "tests/support/read_all.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/window_probe.h"
#include "ui/codecs.h"
#include "ui/language.h"
#include "ui/main_window.h"
#include "ui/status_line.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <chrono>
#include <memory>

using namespace ui;
using sheet::SettingsSheetPdf;
using sheet::SheetCaptionText;

using Kind = ScriptedPrompts::Kind;
using testsupport::Find;

namespace {

// Standard output of a poppler tool run on the file, or a note why there is none.
QString Poppler(const QString& tool, const QStringList& args) {
    // The note goes back in place of the tool's output, so a check for expected text fails and the
    // QVERIFY2 messages that print the text show the reason.
    if (QStandardPaths::findExecutable(tool).isEmpty()) {
        return QStringLiteral("<%1 is missing: install poppler-utils>").arg(tool);
    }
    QProcess process;
    process.start(tool, args);
    // waitForFinished() returns false when the tool never started as well as after 30 seconds, so
    // both cases end in the note, like an exit code other than 0.
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        return QStringLiteral("<%1 failed: %2>").arg(tool, process.readAllStandardError());
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString PdfText(const QString& path) {
    // -layout keeps the cells of a table row side by side on one line, which HasLine() relies on.
    // The encoding matches the fromUtf8() in Poppler(), and "-" sends the text to standard output.
    return Poppler(QStringLiteral("pdftotext"), {"-layout", "-enc", "UTF-8", path, "-"});
}

// A line of the page holding the cells in order, apart by blanks only.
bool HasLine(const QString& text, const QStringList& cells) {
    QStringList quoted;
    for (const QString& cell : cells) {
        // Captions hold characters with a meaning in a pattern, such as the parentheses of "Speed
        // limit(km/h)", so each cell is matched literally.
        quoted << QRegularExpression::escape(cell);
    }
    // MultilineOption lets ^ and $ match at every line of the page, not just at its ends. The
    // cells must fill the line: {"Speed limit(km/h)", "25", "km/h"} is not found where the page
    // shows "25.00" or a further cell after the unit.
    return QRegularExpression("^\\s*" + quoted.join("\\s+") + "\\s*$",
                              QRegularExpression::MultilineOption)
        .match(text)
        .hasMatch();
}

// Every row of the sheet in the page's text, as the page's table and level grid place them.
void CheckRows(const QString& text, const settings::Sheet& sheet, qint32 flag) {
    // Controller rows have a caption and a value but no unit. A failing QVERIFY2 returns from this
    // helper and marks the test as failed, while page() goes on with its own checks.
    for (const settings::SheetRow& row : sheet.controller) {
        QVERIFY2(HasLine(text, {SheetCaptionText(row, flag), QString::fromLatin1(row.value)}),
                 qPrintable(SheetCaptionText(row, flag) + "\n" + text));
    }
    // A field with several entries has one sheet row for each but a single line on the page, so
    // its cells are gathered over all rows before the line is looked up.
    for (const settings::Field& field : settings::NumericFields) {
        QStringList cells;
        for (const settings::SheetRow& row : sheet.settings) {
            // Fields are told apart by address, so the sheet's rows have to point into the same
            // NumericFields table that this loop walks.
            if (row.field.field != &field) {
                continue;
            }
            // The caption opens the line once, taken from the field's first row. The row is copied
            // to change its number: 0 where the entries share the caption, the row's own number
            // for a single field.
            if (cells.isEmpty()) {
                settings::SheetRow caption = row;
                caption.number = field.count > 1 ? 0 : row.number;
                cells << SheetCaptionText(caption, flag);
            }
            // A whole speed limit as the window's field shows it: "25", not "25.00".
            QString value = QString::fromStdString(row.value);
            // chop(3) takes off the point and both zeros, so "25.00" becomes "25", while "25.50"
            // is compared as it is.
            if (field.format == settings::Format::SpeedLimit && value.endsWith(".00")) {
                value.chop(3);
            }
            cells << value;
            // The unit closes the line, so it is added after the last entry: with nine entries at
            // index 8, giving "30 40 ... 100 %". It is translated by the installed language, which
            // the caller must have set, whereas the captions follow flag.
            if (field.count == 1 || row.field.index + 1 == field.count) {
                if (!row.unit.empty()) {
                    cells << QCoreApplication::translate("SettingsSheet", row.unit.c_str());
                }
            }
        }
        QVERIFY2(HasLine(text, cells), qPrintable(cells.join('|') + "\n" + text));
    }
}

} // namespace

// Tests of the page itself (widestTexts, page, changedNothing) fill a SheetPage and call
// SettingsSheetPdf directly. The export tests trigger the window's ExportSheet1 action with
// scripted answers. Both kinds read a saved PDF back through poppler and check its text.
class TestSettingsSheet : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    // Built on the state and the prompts above, so it is declared after them: members are
    // destroyed in reverse order, which takes the window down first.
    std::unique_ptr<TForm1> m_form;

    // The window as after a complete Read All of this image.
    void readController(const settings::SettingsImage& image) {
        // The image is put into the window directly, so exportFromController() needs no running
        // simulator.
        testsupport::ShowReadAll(*m_form, *m_state, image);
    }

  private slots:
    // Qt Test calls this before every test function and every data row, so each starts with a new
    // window and an empty directory. That directory also holds the window's eBikeSet.ini, which
    // keeps one test's shop or technician out of the next.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_state = std::make_unique<AppState>();
        m_prompts = std::make_unique<ScriptedPrompts>();
        m_form = std::make_unique<TForm1>(*m_state, *m_prompts, m_dir->path());
        // Stopped so that no supervision tick comes between the steps of a test. changedToday()
        // starts it again, as it works over a simulated link.
        WindowProbe::supervisionTimer(*m_form).stop();
    }
    // The next init() replaces the state and the prompts, which destroys the old ones, so the
    // window built on them has to be gone by then.
    void cleanup() { m_form.reset(); }

    // flag 0 is the English page and 1 the Chinese one. An empty shop stands for a page without a
    // shop line.
    void page_data() {
        QTest::addColumn<qint32>("flag");
        QTest::addColumn<QString>("shop");
        QTest::addColumn<bool>("people");  // technician, customer and frame number
        QTest::addColumn<bool>("changed"); // a confirmed write's changes
        QTest::newRow("English") << 0 << "" << false << false;
        QTest::newRow("English, shop, people") << 0 << "Velo Nord & Co" << true << false;
        QTest::newRow("English, changed today") << 0 << "" << false << true;
        QTest::newRow("Chinese") << 1 << "" << false << false;
        QTest::newRow("Chinese, shop, people, changed today")
            << 1 << QString::fromUtf8("北京自行车行") << true << true;
    }

    // The widest texts a controller holds wrap within their column and the page keeps every
    // setting: nothing runs off the margin or the foot of the page.
    void widestTexts() {
        settings::SettingsImage image = sim::DefaultControllerImage();
        const QByteArray wide(64, 'W');
        for (const settings::Block* block : settings::TextBlocks) {
            std::copy(wide.begin(), wide.end(), image.bytes.begin() + block->offset);
            // The length of a text is kept in a byte of its own within the image, so it must be
            // set to 64 along with the characters for all of them to count.
            image.bytes[block->lengthAt()] = std::uint8_t(wide.size());
        }
        const settings::Sheet sheet = settings::MakeSheet(image);
        const QString path = m_dir->filePath("wide.pdf");
        QFile file(path);
        sheet::SheetPage page;
        page.shop = QString(60, 'M');
        page.date = QDate(2026, 3, 4);
        // No Translations are applied in this test, yet the Chinese caption is expected below:
        // captions follow the page's flag, not the installed language.
        page.languageFlag = 1;
        // A run of 200 letters without a blank offers no word boundary to wrap at, so it has to be
        // broken inside the word.
        page.note = "/" + QString(200, 'x') + ".can";
        const QByteArray pdf = SettingsSheetPdf(sheet, page);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(pdf) == pdf.size());
        // QFile buffers what is written, so the file is closed before another process reads it.
        file.close();
        const QString info = Poppler(QStringLiteral("pdfinfo"), {path});
        QVERIFY2(HasLine(info, {"Pages:", "1"}), qPrintable(info));
        // Every word within the margins of 18 mm (51 pt) of the 595 pt wide page.
        const QString boxes = Poppler(QStringLiteral("pdftotext"), {"-bbox", path, "-"});
        const QRegularExpression word("xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\"");
        int words = 0;
        for (const QRegularExpressionMatch& m : word.globalMatch(boxes)) {
            ++words;
            // The right margin starts at 595 - 51 = 544 pt. The limits 50 and 545 leave 1 pt on
            // each side for rounding.
            QVERIFY2(m.captured(1).toDouble() >= 50 && m.captured(2).toDouble() <= 545,
                     qPrintable(m.captured(0)));
        }
        // Without any word boxes the loop above would check nothing and pass, for example when the
        // tool is missing. The count rules that out.
        QVERIFY2(words > 50, qPrintable(boxes));
        // Text beyond the page's edge is not extracted.
        QString text = PdfText(path);
        // With all blanks and line breaks removed, a text that was wrapped over several lines is
        // one run again and can be searched for whole.
        text.remove(QRegularExpression("\\s"));
        // count() includes overlapping matches, so a run of exactly 64 letters counts once and one
        // of 65 twice. The result 4 therefore means four separate, complete texts.
        QCOMPARE(text.count(QString(64, 'W')), 4);
        QVERIFY2(text.contains(QString(200, 'x')), qPrintable(text));
        // The speed steps without their blanks: the caption, the nine values 30, 40, 50, 60, 70,
        // 80, 90, 95 and 100, then the unit once.
        QVERIFY2(text.contains(QString::fromUtf8("速度分档(%)3040506070809095100%")),
                 qPrintable(text));
    }
    void page() {
        QFETCH(qint32, flag);
        QFETCH(QString, shop);
        QFETCH(bool, people);
        QFETCH(bool, changed);
        Translations translations;
        // Has to come before the PDF is made and before tr() is used, since the expected headings
        // and units are looked up in the installed language.
        translations.apply(flag);
        const auto tr = [](const char* text) {
            return QCoreApplication::translate("SettingsSheet", text);
        };
        settings::SettingsImage image = sim::DefaultControllerImage();
        // Taken before the image is changed, so that it can serve as the old side of the change
        // list.
        const settings::Sheet before = settings::MakeSheet(image);
        if (changed) {
            // The speed limit is stored in hundredths, so 3200 is 32 km/h. The startup angle is
            // stored as shown, in whole degrees.
            settings::Set(image, settings::speedLimit, 3200);
            settings::Set(image, settings::startupAngle, 120);
        }
        const settings::Sheet sheet = settings::MakeSheet(image);
        // The values go by the order of SheetPage's members. The people's lines and the change
        // list start empty and are filled in for the rows that ask for them.
        sheet::SheetPage page{shop, QDate(2026, 3, 4), flag, QStringLiteral("A note."), {}, {},
                              {},   std::nullopt};
        if (people) {
            // Latin and Chinese characters in one name, used on the English page too, so both
            // scripts must come out whatever the page's language.
            page.technician = QString::fromUtf8("Li Wei 李伟");
            page.customer = QStringLiteral("Anna O'Neil");
            page.frameNumber = QStringLiteral("WBK-4711");
        }
        if (changed) {
            page.changed = sheet::ChangedToday{QDateTime(QDate(2026, 3, 4), QTime(10, 32)), before};
        }
        const QByteArray pdf = SettingsSheetPdf(sheet, page);
        QVERIFY(pdf.startsWith("%PDF-"));
        const QString path = m_dir->filePath("sheet.pdf");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(pdf) == pdf.size());
        file.close();

        const QString info = Poppler(QStringLiteral("pdfinfo"), {path});
        QVERIFY2(HasLine(info, {"Pages:", "1"}), qPrintable(info));
        // A4 is 595.28 x 841.89 pt. The pattern accepts the height both cut to 841 and rounded to
        // 842, with or without decimals.
        QVERIFY2(info.contains(QRegularExpression(
                     "Page size:\\s+595(\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A4\\)")),
                 qPrintable(info));

        const QString text = PdfText(path);
        QVERIFY2(HasLine(text, {tr("Settings sheet")}), qPrintable(text));
        QVERIFY2(HasLine(text, {tr("Date: %1").arg("2026-03-04")}), qPrintable(text));
        QVERIFY2(HasLine(text, {"A note."}), qPrintable(text));
        // An empty cell would make HasLine() match any blank line, so the search is skipped
        // without a shop and both sides are then false.
        QCOMPARE(!shop.isEmpty() && HasLine(text, {shop}), !shop.isEmpty());
        // One loop serves both cases: with people set each of the three lines must be found,
        // otherwise none of them.
        for (const auto& [line, value] : {std::pair{"Technician: %1", page.technician},
                                          std::pair{"Customer: %1", page.customer},
                                          std::pair{"Frame number: %1", page.frameNumber}}) {
            QCOMPARE(HasLine(text, {tr(line).arg(value)}), people);
        }
        CheckRows(text, sheet, flag);
        // The Chinese page has the window's Chinese captions and headings, the English none.
        QCOMPARE(text.contains(QString::fromUtf8("限速(km/h)")), flag != 0);
        QCOMPARE(text.contains(QString::fromUtf8("Speed limit(km/h)")), flag == 0);
        QCOMPARE(text.contains(QString::fromUtf8("助力档位")), flag != 0);

        // Only the settings the write changed, old and new as the rows show them.
        QCOMPARE(HasLine(text, {tr("Changed today")}), changed);
        QCOMPARE(HasLine(text, {tr("Written at %1").arg("2026-03-04 10:32")}), changed);
        const QString arrow = QString::fromUtf8("→");
        // Each changed setting has one arrow between its old and new value, so two changes give
        // two and unchanged settings add none.
        QCOMPARE(text.count(arrow), changed ? 2 : 0);
        if (changed) {
            // In the change list the unit follows both the old and the new value, unlike the
            // single unit in the table. The old 25 is the default image's limit.
            const QStringList speed{flag != 0 ? QString::fromUtf8("限速(km/h)")
                                              : QStringLiteral("Speed limit(km/h)"),
                                    "25",
                                    "km/h",
                                    arrow,
                                    "32",
                                    "km/h"};
            QVERIFY2(HasLine(text, speed), qPrintable(text));
            const QString degrees = tr("degrees");
            const QStringList angle{flag != 0 ? QString::fromUtf8("启动角度(60-180 Degree)")
                                              : QStringLiteral("Startup Angle(60-180 Degree)"),
                                    "90",
                                    degrees,
                                    arrow,
                                    "120",
                                    degrees};
            QVERIFY2(HasLine(text, angle), qPrintable(text));
        }
    }

    // A write that changed nothing says so, rather than an empty list.
    void changedNothing() {
        const settings::Sheet sheet = settings::MakeSheet(sim::DefaultControllerImage());
        sheet::SheetPage page;
        page.date = QDate(2026, 3, 4);
        // The same sheet serves as the state before and after the write, so the comparison finds
        // no difference.
        page.changed = sheet::ChangedToday{QDateTime(QDate(2026, 3, 4), QTime(9, 5)), sheet};
        const QString path = m_dir->filePath("same.pdf");
        QFile file(path);
        const QByteArray pdf = SettingsSheetPdf(sheet, page);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(pdf) == pdf.size());
        file.close();
        const QString text = PdfText(path);
        QVERIFY2(HasLine(text, {"Written at 2026-03-04 09:05"}), qPrintable(text));
        QVERIFY2(HasLine(text, {"The write changed no setting: the controller already held "
                                "these values."}),
                 qPrintable(text));
    }

    // Without a complete read or a loaded file there is nothing to put on a sheet.
    void exportNeedsSettings() {
        // A file name is ready although none should be asked for: if the export went on
        // regardless, the last check would find the file.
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
        // The window already exists at this point, so the export has to pick up a shop name
        // written after the window was built.
        platform::WriteProfileString(portconfig::PortSettingsPath(m_dir->path()), "Options",
                                     "ShopName", "Velo Nord");
        settings::SettingsImage image = sim::DefaultControllerImage();
        settings::Set(image, settings::speedLimit, 2500);
        readController(image);
        // An edit that is not written: the controller's image still holds 2500, so the sheet must
        // show 25 and not 32.
        Find<TSpinEdit>(m_form.get(), "speedlimit")->setValue(32);
        m_prompts->calls.clear();
        // Given without a suffix. The sheet is read back from bike.pdf, so the export has to add
        // it.
        m_prompts->fileNames = {m_dir->filePath("bike")};
        // Line breaks and tabs typed or pasted into a line stay on it.
        m_prompts->filledFields = {{"Velo Nord", " Li\nWei ", "Anna\r\n[Options]", "WBK-4711"}};
        Find<QAction>(m_form.get(), "ExportSheet1")->trigger();
        QCOMPARE(m_prompts->calls.size(), 2);
        // The shop and technician of eBikeSet.ini proposed, the customer's lines empty.
        QCOMPARE(m_prompts->calls[0].kind, Kind::Fields);
        QCOMPARE(m_prompts->calls[0].text, "Shop:|Technician:|Customer:|Frame number:");
        // The proposed lines joined by "|": the shop first, then three empty ones, as no
        // technician has been kept yet.
        QCOMPARE(m_prompts->calls[0].start, "Velo Nord|||");
        QCOMPARE(m_prompts->calls[1].kind, Kind::SaveFile);
        QVERIFY2(m_prompts->calls[1].start.endsWith("/VT-500M_VT5M2024110701_" +
                                                    QDate::currentDate().toString("yyyyMMdd") +
                                                    "_sheet.pdf"),
                 qPrintable(m_prompts->calls[1].start));
        const QString text = PdfText(m_dir->filePath("bike.pdf"));
        QVERIFY2(HasLine(text, {"Velo Nord"}), qPrintable(text));
        QVERIFY2(HasLine(text, {"Technician: Li Wei"}), qPrintable(text));
        QVERIFY2(HasLine(text, {"Customer: Anna [Options]"}), qPrintable(text));
        QVERIFY2(HasLine(text, {"Frame number: WBK-4711"}), qPrintable(text));
        // No write on this link: nothing to list as changed.
        QVERIFY2(!text.contains("Changed today"), qPrintable(text));
        // The technician is kept for the next sheet; the customer's details are not.
        const QString ini = portconfig::PortSettingsPath(m_dir->path());
        // The name typed as " Li\nWei " is kept trimmed, with its line break turned into a blank.
        QCOMPARE(portconfig::ReadTechnicianName(m_dir->path()), "Li Wei");
        QFile kept(ini);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        const QByteArray iniText = kept.readAll();
        QVERIFY2(!iniText.contains("Anna") && !iniText.contains("WBK"), iniText.constData());
        m_prompts->calls.clear();
        // The first export used up the scripted lines, so this prompt gets no answer and the
        // export stops before it asks for a file name.
        Find<QAction>(m_form.get(), "ExportSheet1")->trigger(); // cancelled at its lines
        QCOMPARE(m_prompts->calls[0].start, "Velo Nord|Li Wei||");
        QCOMPARE(m_prompts->calls.size(), 1);
        // As the window's field shows it.
        QVERIFY2(HasLine(text, {"Speed limit(km/h)", "25", "km/h"}), qPrintable(text));
        QVERIFY2(!text.contains("not read from a controller"), qPrintable(text));
        // The 1 in parentheses counts the fields changed but not written, here the speed limit.
        QCOMPARE(WindowProbe::status(*m_form).message->text(),
                 "Settings sheet saved to " +
                     QDir::toNativeSeparators(m_dir->filePath("bike.pdf")) +
                     "; it shows the controller's settings, without the fields changed and not "
                     "written yet (1)");
    }

    // After a write the controller confirmed, the sheet lists what it changed, until anything
    // is read, loaded or changed.
    void changedToday_data() {
        QTest::addColumn<qint32>("flag");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("listed");
        QTest::newRow("nothing since") << 0 << "" << true;
        QTest::newRow("nothing since, Chinese") << 1 << "" << true;
        QTest::newRow("a field changed") << 0 << "change" << false;
        QTest::newRow("read again") << 0 << "read" << false;
        QTest::newRow("file loaded") << 0 << "load" << false;
    }
    void changedToday() {
        QFETCH(qint32, flag);
        QFETCH(QString, after);
        QFETCH(bool, listed);
        sim::Options options;
        options.statusPeriod = std::chrono::milliseconds(50);
        sim::SimulatedDebugger simulator(options);
        simulator.start();
        m_form->setPortResolver(
            [&](qint32) { return QString::fromStdString(simulator.devicePath()); });
        WindowProbe::supervisionTimer(*m_form).start();
        if (flag != 0) {
            // The window starts in English, so triggering the action once switches it to Chinese.
            Find<QAction>(m_form.get(), "EnglishChinese1")->trigger();
        }
        const auto notices = [&] {
            return std::count_if(m_prompts->calls.begin(), m_prompts->calls.end(),
                                 [](const auto& call) { return call.kind == Kind::Information; });
        };
        Find<QToolButton>(m_form.get(), "Btn_Open")->click();
        // The click only starts the connection. The shape turns green once the link is up, and
        // reading has to wait for that.
        QTRY_COMPARE_WITH_TIMEOUT(Find<TShape>(m_form.get(), "Shape2")->brushColor(),
                                  QColor(0, 255, 0), 5000);
        Find<QToolButton>(m_form.get(), "Btn_Read")->click();
        QTRY_COMPARE_WITH_TIMEOUT(notices(), 1, 10000);
        Find<TSpinEdit>(m_form.get(), "speedlimit")->setValue(32);
        // Makes sure there is a mark to clear. Otherwise the wait for an empty text below could
        // succeed before anything was written.
        QVERIFY(!WindowProbe::status(*m_form).changes->text().isEmpty());
        m_prompts->confirmAnswers = {true};
        Find<QToolButton>(m_form.get(), "Btn_Save")->click();
        // The marks clear once the write is confirmed.
        QTRY_VERIFY_WITH_TIMEOUT(WindowProbe::status(*m_form).changes->text().isEmpty(), 15000);
        // Checks the simulator's side as well: the 32 km/h typed in the window arrived as 3200
        // hundredths.
        QCOMPARE(settings::Get(simulator.committedImage(), settings::speedLimit), 3200);

        if (after == "change") {
            // A different field from the one written, so any edit ends the list, not just one to
            // the same setting.
            Find<TSpinEdit>(m_form.get(), "startupangle")->setValue(120);
        } else if (after == "read") {
            // click() does nothing on a disabled button, so the window must first be ready to read
            // again.
            QTRY_VERIFY_WITH_TIMEOUT(Find<QToolButton>(m_form.get(), "Btn_Read")->isEnabled(),
                                     5000);
            Find<QToolButton>(m_form.get(), "Btn_Read")->click();
            QTRY_COMPARE_WITH_TIMEOUT(
                WindowProbe::status(*m_form).message->text(),
                QStringLiteral("All settings read; no automatic copy, as they were read already"),
                10000);
        } else if (after == "load") {
            const QString can = m_dir->filePath("bike.can");
            // The file holds the very values just written, so it is the loading itself that ends
            // the list, not a difference in settings.
            settings::SaveSettingsFile(can.toStdString(), simulator.committedImage());
            WindowProbe::openSettingsFile(*m_form, can.toStdString());
        }
        m_prompts->fileNames = {m_dir->filePath("sheet.pdf")};
        // One answer with nothing typed lets the export pass the prompt for the lines. Without an
        // answer it would count as cancelled.
        m_prompts->filledFields = {{}};
        Find<QAction>(m_form.get(), "ExportSheet1")->trigger();
        const QString text = PdfText(m_dir->filePath("sheet.pdf"));
        const auto tr = [](const char* source) {
            return QCoreApplication::translate("SettingsSheet", source);
        };
        QCOMPARE(HasLine(text, {tr("Changed today")}), listed);
        QCOMPARE(text.count(QString::fromUtf8("→")), listed ? 1 : 0);
        if (listed) {
            QVERIFY2(HasLine(text, {flag != 0 ? QString::fromUtf8("限速(km/h)")
                                              : QStringLiteral("Speed limit(km/h)"),
                                    "25", "km/h", QString::fromUtf8("→"), "32", "km/h"}),
                     qPrintable(text));
            // Only the date is compared, because the test does not know the minute at which the
            // write was confirmed.
            const QString written =
                tr("Written at %1").arg(QDate::currentDate().toString(Qt::ISODate));
            QVERIFY2(text.contains(written), qPrintable(written + "\n" + text));
        }
    }

    // A file shown in the window gives its sheet, which says where the settings come from.
    void exportFromFile() {
        const QString can = m_dir->filePath("bike.can");
        settings::SaveSettingsFile(can.toStdString(), sim::DefaultControllerImage());
        WindowProbe::openSettingsFile(*m_form, can.toStdString());
        m_prompts->fileNames = {m_dir->filePath("sheet.pdf")};
        m_prompts->filledFields = {{}};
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
        WindowProbe::openSettingsFile(*m_form, can.toStdString());
        // The directory "missing" does not exist, so the file cannot be created there.
        m_prompts->fileNames = {m_dir->filePath("missing/sheet.pdf")};
        m_prompts->filledFields = {{}};
        Find<QAction>(m_form.get(), "ExportSheet1")->trigger();
        // The prompts for the lines and the file name are recorded first, so the warning is looked
        // for at the end.
        QCOMPARE(m_prompts->calls.last().kind, Kind::Warning);
        // What follows the colon is the reason for the failure, whose wording is left open here.
        QVERIFY2(m_prompts->calls.last().text.startsWith(
                     "The settings sheet could not be saved to " +
                     QDir::toNativeSeparators(m_dir->filePath("missing/sheet.pdf")) + ": "),
                 qPrintable(m_prompts->calls.last().text));
        QVERIFY(!QFile::exists(m_dir->filePath("missing")));
    }
};

// QTEST_MAIN sets up the application object that the widgets need and runs the private slots. The
// class with Q_OBJECT is defined in a .cpp file, so its moc output is included below it.
QTEST_MAIN(TestSettingsSheet)
#include "tst_settings_sheet.moc"
