// The settings sheet for other tools: its rows, their CSV and HTML forms with hostile texts, and
// show --format run as a process with and without a shop name, and its PDF made without a display.
#include "cli/escape.h"
#include "cli/sheet.h"
#include "settings/fields.h"
#include "settings/settings_file.h"
#include "settings/sheet.h"
#include "sim/simulated_debugger.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using settings::SettingsImage;

namespace {

// Gives back a changed copy, since the image is taken by value and the caller's stays as it was.
// The text has to fit the block's capacity, and its length has to fit one byte, because both are
// written as given.
SettingsImage WithText(SettingsImage image, const settings::Block& block, const QByteArray& text) {
    // Clears the whole capacity first so that nothing of a longer old text stays behind: "A,B"
    // written over "VT-500M" would otherwise leave "500M" after it.
    std::fill_n(image.bytes.begin() + block.offset, block.capacity, 0);
    std::copy(text.begin(), text.end(), image.bytes.begin() + block.offset);
    // The length is stored apart from the characters, so it must be set together with them.
    image.bytes[block.lengthAt()] = std::uint8_t(text.size());
    return image;
}

// A copy of the tool in the folder, with this eBikeSet.ini beside it (none when empty) and the
// simulated controller's settings as bike.can.
void ToolBeside(const QTemporaryDir& folder, const QByteArray& ini) {
    // The tool is copied because it looks for the INI beside itself; each test thus gets its own
    // INI in its own folder. QFile::copy does not overwrite, so the folder must not hold a copy
    // already. QVERIFY returns without a value when it fails, which is why this helper is void.
    QVERIFY(QFile::copy(QStringLiteral(CLI_PATH), folder.filePath("ebikeset-cli")));
    if (!ini.isEmpty()) {
        QFile file(folder.filePath("eBikeSet.ini"));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(ini) == ini.size());
    }
    settings::SaveSettingsFile(folder.filePath("bike.can").toStdString(),
                               sim::DefaultControllerImage());
}

// Finds a field value by its full name, index included, such as "levelSpeedLimit[3]". An unknown
// name gives a default value whose field is null, which the caller has to check before using it.
settings::FieldValue Named(const QString& name) {
    for (const settings::FieldValue& v : settings::EveryFieldValue()) {
        if (QString::fromStdString(settings::FieldValueName(v)) == name) {
            return v;
        }
    }
    return {};
}

// RFC 4180 records of a whole document, read independently of how they were written.
QList<QStringList> ParseCsv(const QString& text, bool* ok) {
    // One pass over the text with three pieces of state: the field being read, the record it
    // belongs to, and whether a quoted part is open. A comma ends a field and CRLF ends a record,
    // but only outside quotes.
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    *ok = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Two quotes inside a quoted field stand for one, and the second is skipped here so
            // that it isn't taken for the closing quote. For example "5"" ""x" reads as 5" "x.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                // Commas and line breaks inside quotes are plain data and end nothing.
                field += c;
            }
        } else if (c == '"' && field.isEmpty()) {
            // A quote opens a quoted field only at its very start; later in an unquoted field it
            // falls through to the error branch below.
            quoted = true;
        } else if (c == ',') {
            record << field;
            field.clear();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            // The last field has no comma after it, so it joins the record here before the record
            // joins the list.
            records << (record << field);
            record.clear();
            field.clear();
            ++i;
        } else if (c == '"' || c == '\r' || c == '\n') {
            *ok = false; // a bare quote or line break inside an unquoted field
        } else {
            field += c;
        }
    }
    *ok = *ok && !quoted && field.isEmpty() && record.isEmpty();
    // The list holds only records closed by CRLF. An open quote, or text or fields left over after
    // the last CRLF, has made ok false by now.
    return records;
}

} // namespace

// Each test slot with a _data partner runs once per row of that table. The tests start from the
// simulated controller's default image: the first ones call the sheet functions directly, the
// later ones run the tool as a process and look at its output and exit code.
class TestSheet : public QObject {
    Q_OBJECT

  private slots:
    // Each value as the window shows it, its unit apart.
    void rows_data() {
        // "stored" is the raw number put into the image; the other columns are what the sheet must
        // make of it. A speed limit is stored in hundredths, so 2550 reads 25.50.
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("unit");
        QTest::newRow("speed limit") << "speedLimit" << 2550 << "Speed limit(km/h)"
                                     << "25.50"
                                     << "km/h";
        // 0xFFFF is the stored mark for no limit. The value is then words, so the unit must be
        // empty although the caption still names one.
        QTest::newRow("no speed limit") << "speedLimit" << 0xFFFF << "Speed limit(km/h)"
                                        << "no limit"
                                        << "";
        // The low four bits are the digit after the point and the bits above them the whole
        // number: 0x01B5 is 0x1B = 27 and 5, so 27.5.
        QTest::newRow("wheel in inches") << "wheelSize" << 0x01B5 << "Wheel diameter(inch)"
                                         << "27.5"
                                         << "inch";
        // 0x2BC0 is 0x2BC = 700 with a zero digit, shown as 700. Its unit is mm although the fixed
        // caption says inch, so the unit has to come from the value and not from the caption.
        QTest::newRow("wheel in millimetres") << "wheelSize" << 0x2BC0 << "Wheel diameter(inch)"
                                              << "700"
                                              << "mm";
        // The low four bits here are 0xF = 15, which gives "27.15". A size outside the list is
        // still shown, with a note, rather than replaced by a listed one.
        QTest::newRow("wheel not listed") << "wheelSize" << 0x01BF << "Wheel diameter(inch)"
                                          << "27.15 (not in the list)"
                                          << "inch";
        QTest::newRow("startup angle") << "startupAngle" << 90 << "Startup Angle(60-180 Degree)"
                                       << "90"
                                       << "degrees";
        // The index in the name appears as a number after the caption, which tells the rows of one
        // field apart.
        QTest::newRow("level 3 speed limit") << "levelSpeedLimit[3]" << 60 << "Speed Limit(%) 3"
                                             << "60"
                                             << "%";
        QTest::newRow("second ramp curve") << "rampCurve2" << 200 << "Motor Ramp Curve(1-500) 2"
                                           << "200"
                                           << "";
        QTest::newRow("code") << "motorType" << 1 << "Motor Type"
                              << "Middle (1)"
                              << "";
        // A code without a name keeps its number in brackets, so the stored value can still be
        // read from the sheet.
        QTest::newRow("unnamed code") << "tempSensor" << 7 << "Temp Sensor"
                                      << "Unknow (7)"
                                      << "";
        QTest::newRow("ratio") << "reductionRatio" << 1250 << "Reduction Ratio"
                               << "12.50"
                               << "";
        QTest::newRow("millivolts") << "lowCutVoltage" << 30000 << "Low Cut Voltage(mv)"
                                    << "30000"
                                    << "mV";
    }
    void rows() {
        QFETCH(QString, name);
        QFETCH(int, stored);
        SettingsImage image = sim::DefaultControllerImage();
        const settings::FieldValue v = Named(name);
        // Stops here on a misspelt name in the table, before the null field is dereferenced below.
        QVERIFY(v.field != nullptr);
        settings::Set(image, *v.field, std::uint16_t(stored), v.index);
        const settings::Sheet sheet = settings::MakeSheet(image);
        // One row for each field value, so adding a field without its row fails here whichever
        // table row is running.
        QCOMPARE(sheet.settings.size(), settings::EveryFieldValue().size());
        // Field and index are compared together, because the values of an indexed field share the
        // field and differ only in the index.
        const auto row = std::find_if(sheet.settings.begin(), sheet.settings.end(), [&](auto& r) {
            return r.field.field == v.field && r.field.index == v.index;
        });
        QVERIFY(row != sheet.settings.end());
        QTEST(QString::fromStdString(settings::SheetCaption(*row)), "caption");
        QTEST(QString::fromStdString(row->value), "value");
        QTEST(QString::fromStdString(row->unit), "unit");
    }

    void controllerRows() {
        const settings::Sheet sheet = settings::MakeSheet(sim::DefaultControllerImage());
        QStringList rows;
        for (const settings::SheetRow& row : sheet.controller) {
            rows << QString::fromStdString(settings::SheetCaption(row) + "=" + row.value);
        }
        // Comparing whole lists fixes the order and the number of these rows as well as their
        // texts. The record count and positions in escaping() rely on both.
        QCOMPARE(rows, (QStringList{"Model=VT-500M", "S/N=VT5M2024110701",
                                    "Hardware version=HW-V2.1", "Software version=SW-V1.6.3"}));
    }

    // A controller text or shop name that would break the format comes out as data.
    void escaping_data() {
        // The csv and html columns hold the exact bytes of the value cell, with the quotes or
        // entities that the format adds.
        QTest::addColumn<QString>("caption"); // Model: a controller text; Shop: the INI's text
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QByteArray>("html");
        QTest::newRow("plain") << "Model" << QByteArray("VT-500M") << QByteArray("VT-500M")
                               << QByteArray("VT-500M");
        QTest::newRow("comma") << "Model" << QByteArray("A,B") << QByteArray("\"A,B\"")
                               << QByteArray("A,B");
        QTest::newRow("quotes") << "Model" << QByteArray("5\" \"x") << QByteArray("\"5\"\" \"\"x\"")
                                << QByteArray("5&quot; &quot;x");
        // Control characters become visible \x codes before CSV quoting is decided. No real line
        // break is left, so the cell needs no quotes and the record stays on one line.
        QTest::newRow("line break") << "Model" << QByteArray("A\r\nB") << QByteArray("A\\x0d\\x0aB")
                                    << QByteArray("A\\x0d\\x0aB");
        QTest::newRow("markup") << "Model" << QByteArray("<script>alert('x')</script>&amp;")
                                << QByteArray("<script>alert('x')</script>&amp;")
                                << QByteArray("&lt;script&gt;alert(&#39;x&#39;)&lt;/"
                                              "script&gt;&amp;amp;");
        // 0x9b lies in the upper control range, so escaping only the bytes below 0x20 would not be
        // enough.
        QTest::newRow("terminal escape")
            << "Model" << QByteArray("\x1b[2J\x9b\x07") << QByteArray("\\x1b[2J\\x9b\\x07")
            << QByteArray("\\x1b[2J\\x9b\\x07");
        // A real backslash is doubled, so a text that contains \x can't be mistaken for an escaped
        // control character.
        QTest::newRow("backslash")
            << "Model" << QByteArray("C:\\x") << QByteArray("C:\\\\x") << QByteArray("C:\\\\x");
        // Controller texts are read as Latin-1 and written as UTF-8: the one byte e9 becomes c3
        // a9.
        QTest::newRow("Latin-1") << "Model" << QByteArray("Caf\xe9") << QByteArray("Caf\xc3\xa9")
                                 << QByteArray("Caf\xc3\xa9");
        // The text begins with a quote, not with the equals sign, so it gets no apostrophe. The
        // comma and the quote still force CSV quoting around the escaped bell.
        QTest::newRow("formula, quote and bell")
            << "Model" << QByteArray("\"=1,\x07") << QByteArray("\"\"\"=1,\\x07\"")
            << QByteArray("&quot;=1,\\x07");
        // Texts a spreadsheet would take for a formula stay text.
        QTest::newRow("formula") << "Model" << QByteArray("=HYPERLINK(\"http://x\",\"y\")")
                                 << QByteArray("\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\"")
                                 << QByteArray("=HYPERLINK(&quot;http://x&quot;,&quot;y&quot;)");
        // The leading apostrophe is for CSV only; the HTML cell keeps the text unchanged.
        QTest::newRow("plus") << "Model" << QByteArray("+SUM(1+1)") << QByteArray("'+SUM(1+1)")
                              << QByteArray("+SUM(1+1)");
        QTest::newRow("minus") << "Model" << QByteArray("-2+3") << QByteArray("'-2+3")
                               << QByteArray("-2+3");
        QTest::newRow("at") << "Model" << QByteArray("@SUM(A1)") << QByteArray("'@SUM(A1)")
                            << QByteArray("@SUM(A1)");
        QTest::newRow("shop formula")
            << "Shop" << QByteArray("=1+1") << QByteArray("'=1+1") << QByteArray("=1+1");
        // The shop name is UTF-8, unlike the controller's texts, so characters outside Latin-1
        // must come through whole.
        QTest::newRow("shop") << "Shop" << QByteArray("Bike & Co, \"北京\" <1>")
                              << QByteArray("\"Bike & Co, \"\"北京\"\" <1>\"")
                              << QByteArray("Bike &amp; Co, &quot;北京&quot; &lt;1&gt;");
    }
    void escaping() {
        QFETCH(QString, caption);
        QFETCH(QByteArray, text);
        const bool model = caption == "Model";
        // The text goes to one place only: into the image for Model, or into the heading for Shop.
        // With Model the shop is empty, and the sheet then has no shop row.
        const settings::Sheet sheet = settings::MakeSheet(
            model ? WithText(sim::DefaultControllerImage(), settings::modelName, text)
                  : sim::DefaultControllerImage());
        const cli::SheetHeading heading{model ? QString() : QString::fromUtf8(text),
                                        QDate(2026, 3, 4)};

        QFETCH(QByteArray, csv);
        QFETCH(QByteArray, html);
        const QByteArray csvOut = cli::SheetCsv(sheet, heading);
        // The CRLF in front and the empty unit behind pin down the whole record, so a match inside
        // another cell can't pass.
        QVERIFY2(csvOut.contains("\r\n" + caption.toUtf8() + ',' + csv + ",\r\n"),
                 csvOut.constData());
        bool ok = false;
        const QList<QStringList> records = ParseCsv(QString::fromUtf8(csvOut), &ok);
        QVERIFY2(ok, csvOut.constData());
        // Header, shop row if there is one, one more heading row, the four controller rows, then
        // the settings. A text that broke out of its cell would change this count.
        QCOMPARE(records.size(), 1 + int(!model) + 1 + 4 + int(sheet.settings.size()));
        QCOMPARE(records[0], (QStringList{"caption", "value", "unit"}));
        for (const QStringList& record : records) {
            QCOMPARE(record.size(), 3);
        }
        // What a CSV reader should get back: quoting is undone by the parser, but control escapes
        // are part of the text and remain.
        QString expected =
            model ? cli::EscapeControls(QString::fromLatin1(text)) : QString::fromUtf8(text);
        // front() needs a text that isn't empty, which holds for each row of the table.
        if (QStringLiteral("=+-@").contains(expected.front())) {
            expected.prepend('\''); // as the spreadsheet shows it
        }
        // Model follows the header and one heading row, so it is record 2; the shop comes directly
        // after the header as record 1.
        QCOMPARE(records[model ? 2 : 1], (QStringList{caption, expected, ""}));

        const QByteArray htmlOut = cli::SheetHtml(sheet, heading);
        QVERIFY2(htmlOut.contains("<tr><th>" + caption.toUtf8() + "</th><td>" + html +
                                  "</td><td></td></tr>\n"),
                 htmlOut.constData());
    }

    // show --format: the shop from eBikeSet.ini beside the program, today's date, the sheet.
    void showFormat_data() {
        // An empty shop means that no INI is written at all, so that run also covers a missing
        // file.
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("shop");
        QTest::newRow("csv") << "csv"
                             << "";
        QTest::newRow("csv, shop") << "csv"
                                   << "Velo Nord";
        QTest::newRow("html, shop") << "html"
                                    << "Velo Nord";
    }
    void showFormat() {
        QFETCH(QString, format);
        QFETCH(QString, shop);
        QTemporaryDir program;
        const QString exe = program.filePath("ebikeset-cli");
        ToolBeside(program, shop.isEmpty()
                                ? QByteArray()
                                : "[Uart]\nPort=1\n[Options]\nShopName=" + shop.toUtf8() + "\n");
        const SettingsImage image = sim::DefaultControllerImage();

        QProcess process;
        process.start(exe, {"show", program.filePath("bike.can"), "--format", format});
        QVERIFY(process.waitForFinished(30000));
        // Checked before the exit code so that a failing run shows the tool's own message in the
        // test log.
        QCOMPARE(process.readAllStandardError(), QByteArray());
        QCOMPARE(process.exitCode(), 0);
        const cli::SheetHeading heading{shop, QDate::currentDate()};
        const settings::Sheet sheet = settings::MakeSheet(image);
        // The expected bytes come from the same functions the tests above check in detail. What is
        // tested here is the way there: reading the settings file and the INI, taking the date,
        // and passing the bytes to standard output unchanged.
        QCOMPARE(process.readAllStandardOutput(),
                 format == "csv" ? cli::SheetCsv(sheet, heading) : cli::SheetHtml(sheet, heading));
    }

    // show --format pdf: the window's page, in English, made without a display; the shop and
    // technician from eBikeSet.ini unless given, the customer's lines as given.
    void showPdf_data() {
        // "@" stands for the temporary folder, whose path isn't known until the test runs.
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("technician");
        QTest::newRow("to a file")
            << QStringList{"--out", "@sheet.pdf", "--customer", "Anna", "--frame", "WBK-4711"}
            << "Li Wei";
        // The option wins over the INI's Li Wei, and its line break must come out as a space so
        // that the name stays on one line of the page.
        QTest::newRow("to standard output, technician given")
            << QStringList{"--out",      "-",    "--technician", "Bo\nChen",
                           "--customer", "Anna", "--frame",      "WBK-4711"}
            << "Bo Chen";
    }
    void showPdf() {
        QFETCH(QStringList, options);
        QFETCH(QString, technician);
        QTemporaryDir program;
        const QString exe = program.filePath("ebikeset-cli");
        ToolBeside(program, "[Options]\nShopName=Velo Nord\nTechnician=Li Wei\n");

        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Any display or platform choice inherited from the tester's session would hide a tool
        // that needs one, so all three are taken out.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
            environment.remove(name);
        }
        process.setProcessEnvironment(environment);
        // replaceInStrings changes options itself and returns it, so "@sheet.pdf" is a full path
        // from here on.
        process.start(exe, QStringList{"show", program.filePath("bike.can"), "--format", "pdf"} +
                               options.replaceInStrings("@", program.path() + "/"));
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.readAllStandardError(), QByteArray());
        QCOMPARE(process.exitCode(), 0);
        const QByteArray out = process.readAllStandardOutput();
        const QString pdf = program.filePath("sheet.pdf");
        // contains() compares whole entries, so "--out" doesn't match; only a lone "-" does. The
        // bytes from standard output are saved under the same name, and both cases then share the
        // checks below.
        if (options.contains("-")) {
            QFile file(pdf);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(out) == out.size());
        } else {
            QVERIFY(out.isEmpty());
        }
        QProcess text;
        // Needs pdftotext on the path; without it the wait below fails. The -layout option keeps
        // caption, value and unit of a row on one line, which the pattern for the speed limit
        // depends on.
        text.start("pdftotext", {"-layout", pdf, "-"});
        QVERIFY(text.waitForFinished(30000));
        const QString page = QString::fromUtf8(text.readAllStandardOutput());
        for (const QString& line :
             {QStringLiteral("Velo Nord"), QStringLiteral("Settings sheet"),
              "Date: " + QDate::currentDate().toString(Qt::ISODate), "Technician: " + technician,
              QStringLiteral("Customer: Anna"), QStringLiteral("Frame number: WBK-4711")}) {
            // Only white space may stand beside the text on its line, so extra words after a name
            // fail. The text is escaped because it is matched literally, and the page is printed
            // on failure.
            QVERIFY2(page.contains(QRegularExpression(
                         "(^|\\n)\\s*" + QRegularExpression::escape(line) + "\\s*\\n")),
                     qPrintable(line + "\n" + page));
        }
        // White space must follow the 25 directly, so the 25.50 form that the rows use would not
        // match: the page drops the zeros.
        QVERIFY2(
            page.contains(QRegularExpression("\\n\\s*Speed limit\\(km/h\\)\\s+25\\s+km/h\\s*\\n")),
            qPrintable(page));
        QVERIFY2(!page.contains("Changed today"), qPrintable(page));
    }

    // A sheet that cannot be written says why and leaves no file behind.
    void showPdfRefused() {
        QTemporaryDir dir;
        settings::SaveSettingsFile(dir.filePath("bike.can").toStdString(),
                                   sim::DefaultControllerImage());
        QProcess process;
        // The tool runs from where it was built, as this case needs no INI. The folder "none"
        // doesn't exist, so opening the output has to fail.
        process.start(QStringLiteral(CLI_PATH), {"show", dir.filePath("bike.can"), "--format",
                                                 "pdf", "--out", dir.filePath("none/sheet.pdf")});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 2);
        QCOMPARE(process.readAllStandardError(),
                 "ebikeset-cli: " + dir.filePath("none/sheet.pdf").toUtf8() +
                     ": No such file or directory\n");
        // The missing folder must not be created on the way to the error either.
        QVERIFY(!QFile::exists(dir.filePath("none")));
    }

    void showFormatUsage_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("error");
        QTest::newRow("unknown format")
            << QStringList{"--format", "xml"} << "--format takes csv, html or pdf, not 'xml'";
        // The format itself is valid here, so only the combination can cause the error.
        QTest::newRow("with --json") << QStringList{"--json", "--format", "csv"}
                                     << "--json and --format cannot be given together";
    }
    void showFormatUsage() {
        QFETCH(QStringList, options);
        QFETCH(QString, error);
        QTemporaryDir dir;
        settings::SaveSettingsFile(dir.filePath("bike.can").toStdString(),
                                   sim::DefaultControllerImage());
        QProcess process;
        process.start(QStringLiteral(CLI_PATH),
                      QStringList{"show", dir.filePath("bike.can")} + options);
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 2);
        QCOMPARE(process.readAllStandardOutput(), QByteArray());
        // Only the start is compared, since more text may follow, but the line break makes the
        // error the whole first line.
        QVERIFY2(
            process.readAllStandardError().startsWith("ebikeset-cli: " + error.toUtf8() + '\n'),
            qPrintable(error));
    }
};

// Runs the tests with a QCoreApplication, so the test program needs no display. The moc file is
// included below because the Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestSheet)
#include "tst_sheet.moc"
