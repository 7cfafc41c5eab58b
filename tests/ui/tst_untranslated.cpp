// Every text the window shows goes through translation, unless the window's fixed texts or data
// hold it: under a pseudo-translation that marks each translated text, a visible text without
// the mark bypassed translation, and the Chinese window would show it in English. The settings
// sheet's page is read back from its PDF.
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
#include "ui/backups_dialog.h"
#include "ui/codecs.h"
#include "ui/differences_dialog.h"
#include "ui/language.h"
#include "ui/main_window.h"
#include "ui/settings_guide.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QXmlStreamReader>

#include <algorithm>
#include <memory>
#include <set>

using namespace ui;
using testsupport::Find;

namespace {

const QString kOpen = QStringLiteral("\u27e6");
const QString kClose = QStringLiteral("\u27e7");

// Every text asked of a translator comes back marked.
class Marking final : public QTranslator {
  public:
    bool isEmpty() const override { return false; }
    QString translate(const char*, const char* source, const char*, int) const override {
        return source == nullptr || *source == '\0' ? QString()
                                                    : kOpen + QString::fromUtf8(source) + kClose;
    }
};

// The same with marks that survive in a PDF's text whatever fonts the page embeds.
class AsciiMarking final : public QTranslator {
  public:
    bool isEmpty() const override { return false; }
    QString translate(const char*, const char* source, const char*, int) const override {
        return source == nullptr || *source == '\0'
                   ? QString()
                   : QStringLiteral("<<") + QString::fromUtf8(source) + QStringLiteral(">>");
    }
};

// Texts the window shows as they are in every language: its captions (switched by the caption
// table, not by translation), the fixed menu items, group titles and messages it has always had.
const QStringList kFixed = {
    "Veltrona  for eBike V1.6",
    "System",
    "Read from Fille",
    "Save to file",
    "Uart Port Set",
    "English-Chinese",
    "Controller Info",
    "System Info",
    "Basic Settings (Modify Enable)",
    "Advance Settings (Modify Enable)",
    "Debugger Status",
    "Link",
    "Controller on-line",
    "Read/Write",
    "S/N",
    "controller settings *.can|*.can",
};

// Data and what holds no words: numbers, units, names of devices and files.
bool IsData(const QString& text) {
    static const QRegularExpression kData(
        QStringLiteral(R"(^[\s\d.,:;%/()+\-_=*#]*(km/h|mm|V|mV|A|inch|\s)*$)"));
    static const QRegularExpression kFileName(QStringLiteral(R"(^[^/]+\.(can|pdf|profile)$)"));
    // The read's notice is fixed up to the copy's name.
    return kData.match(text).hasMatch() || kFileName.match(text).hasMatch() ||
           text.startsWith(MessageText(Message::ReadFinishedPrefix, 0));
}

struct Seen {
    QString where;
    QString text;
};

class Texts {
  public:
    void addPrompts(const QList<ScriptedPrompts::Call>& calls) {
        for (const ScriptedPrompts::Call& call : calls) {
            const QString where = QStringLiteral("prompt %1").arg(int(call.kind));
            // A fields prompt's labels, one by one.
            for (const QString& text : call.kind == ScriptedPrompts::Kind::Fields
                                           ? call.text.split(QLatin1Char('|'))
                                           : QStringList{call.text}) {
                add(where, text);
            }
            add(where + QStringLiteral(" title"), call.title);
            add(where + QStringLiteral(" informative"), call.informative);
            for (const QString& button : call.details.split(QLatin1Char('|'))) {
                if (call.kind == ScriptedPrompts::Kind::Choose) {
                    add(where + QStringLiteral(" button"), button);
                }
            }
        }
    }
    void add(const QString& where, QString text) {
        text.remove(QLatin1Char('&'));
        if (!text.trimmed().isEmpty()) {
            m_seen.push_back({where, text});
        }
    }
    void addWidgets(const QWidget& top) {
        add(top.objectName() + QStringLiteral(" title"), top.windowTitle());
        for (const QWidget* w : top.findChildren<QWidget*>()) {
            if (!w->isVisibleTo(&top)) {
                continue;
            }
            const QString where = QStringLiteral("%1 %2").arg(
                QString::fromLatin1(w->metaObject()->className()), w->objectName());
            if (const auto* label = qobject_cast<const QLabel*>(w)) {
                add(where, label->text());
            } else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
                add(where, button->text());
            } else if (const auto* group = qobject_cast<const QGroupBox*>(w)) {
                add(where, group->title());
            } else if (const auto* table = qobject_cast<const QTableWidget*>(w)) {
                for (int c = 0; c < table->columnCount(); ++c) {
                    if (const QTableWidgetItem* item = table->horizontalHeaderItem(c)) {
                        add(where + QStringLiteral(" header"), item->text());
                    }
                }
            }
            add(where + QStringLiteral(" tooltip"), w->toolTip());
        }
    }
    void addMenu(const QString& where, const QList<QAction*>& actions) {
        for (const QAction* action : actions) {
            if (action->isSeparator() || !action->isVisible()) {
                continue;
            }
            add(where + QStringLiteral(" > ") + action->objectName(), action->text());
            if (action->menu() != nullptr) {
                addMenu(where + QStringLiteral(" > ") + action->text(), action->menu()->actions());
            }
        }
    }
    // What was shown without the mark that is neither fixed nor data.
    QStringList unmarked(const std::set<QString>& fixed) const {
        QStringList found;
        for (const Seen& seen : m_seen) {
            if (!seen.text.contains(kOpen) && !fixed.contains(seen.text) && !IsData(seen.text)) {
                found.append(seen.where + QStringLiteral(": ") + seen.text);
            }
        }
        found.removeDuplicates();
        return found;
    }

  private:
    std::vector<Seen> m_seen;
};

// The hints the form gives its widgets.
std::set<QString> FormHints() {
    std::set<QString> hints;
    QFile form(QStringLiteral(FORM_PATH));
    if (!form.open(QIODevice::ReadOnly)) {
        qFatal("cannot read %s", FORM_PATH);
    }
    QXmlStreamReader xml(&form);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement &&
            xml.name() == QStringLiteral("property") &&
            xml.attributes().value(QStringLiteral("name")) == QStringLiteral("toolTip")) {
            xml.readNextStartElement();
            hints.insert(xml.readElementText());
        }
    }
    return hints;
}

std::set<QString> FixedTexts() {
    std::set<QString> fixed = FormHints();
    fixed.insert(kFixed.begin(), kFixed.end());
    for (const Caption& caption : CaptionTable()) {
        fixed.insert(QString::fromUtf8(caption.english));
        fixed.insert(QString::fromUtf8(caption.chinese));
    }
    for (const Message message :
         {Message::WarningTitle, Message::NoticeTitle, Message::OpenPortError,
          Message::ReadAllFirst, Message::WriteConfirmQuestion}) {
        fixed.insert(MessageText(message, 0));
    }
    return fixed;
}

// Fails naming every text shown unmarked (the failure message alone would cut the list).
void Expect(const Texts& texts) {
    const QStringList unmarked = texts.unmarked(FixedTexts());
    for (const QString& line : unmarked) {
        qWarning("not translated: %s", qPrintable(line));
    }
    QVERIFY2(unmarked.isEmpty(), "texts shown without translation (listed above)");
}

} // namespace

class TestUntranslated : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<TForm1> m_form;
    Marking m_marking;

    // As after a complete Read All of the simulator's controller.
    void readController() {
        testsupport::ShowReadAll(*m_form, *m_state, sim::DefaultControllerImage());
        WindowProbe::markChanges(*m_form);
    }

  private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_state = std::make_unique<AppState>();
        m_prompts = std::make_unique<ScriptedPrompts>();
        m_form = std::make_unique<TForm1>(*m_state, *m_prompts, m_dir->path());
        WindowProbe::supervisionTimer(*m_form).stop();
        // Installed after the window's own translations, so asked first.
        QCoreApplication::installTranslator(&m_marking);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    }
    void cleanup() {
        QCoreApplication::removeTranslator(&m_marking);
        m_form.reset();
    }

    // The window after a read with a change: its menus, fields, tooltips, status bar.
    void window() {
        readController();
        Find<TSpinEdit>(m_form.get(), "speedlimit")->setValue(32);
        WindowProbe::markChanges(*m_form);
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));

        Texts texts;
        texts.addWidgets(*m_form);
        texts.addMenu(QStringLiteral("menu"), m_form->menuBar()->actions());
        Expect(texts);
    }

    // The settings sheet's page: once the marked texts, the captions and the sheet's data are
    // taken away, no word is left.
    void sheetPage() {
        QCoreApplication::removeTranslator(&m_marking);
        AsciiMarking marking;
        QCoreApplication::installTranslator(&marking);
        const auto restore = qScopeGuard([&] {
            QCoreApplication::removeTranslator(&marking);
            QCoreApplication::installTranslator(&m_marking);
        });
        const settings::SettingsImage before = sim::DefaultControllerImage();
        settings::SettingsImage after = before;
        settings::Set(after, settings::speedLimit, 3200);
        settings::Set(after, settings::startupAngle, 120);
        const settings::Sheet sheet = settings::MakeSheet(after);
        sheet::SheetPage page;
        page.shop = QStringLiteral("Velo");
        page.technician = QStringLiteral("Li");
        page.customer = QStringLiteral("Anna");
        page.frameNumber = QStringLiteral("F1");
        page.date = QDate(2026, 3, 4);
        page.note = QStringLiteral("Note");
        page.changed =
            sheet::ChangedToday{QDateTime(QDate(2026, 3, 4), QTime(10, 0)), MakeSheet(before)};
        const QString path = m_dir->filePath(QStringLiteral("sheet.pdf"));
        QFile file(path);
        const QByteArray pdf = sheet::SettingsSheetPdf(sheet, page);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(pdf) == pdf.size());
        file.close();
        QProcess pdftotext;
        pdftotext.start(
            QStringLiteral("pdftotext"),
            {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
        QVERIFY(pdftotext.waitForFinished(30000) && pdftotext.exitCode() == 0);
        QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
        QVERIFY2(text.contains(QStringLiteral("<<Changed today>>")), qPrintable(text));
        text.remove(QRegularExpression(QStringLiteral("(?s)<<.*?>>")));
        QStringList data(kFixed);
        for (const Caption& caption : CaptionTable()) {
            data << QString::fromUtf8(caption.english);
        }
        for (const auto& rows : {sheet.controller, MakeSheet(before).controller}) {
            for (const settings::SheetRow& row : rows) {
                data << QString::fromLatin1(row.value.c_str()) << QString::fromLatin1(row.caption);
            }
        }
        for (const settings::SheetRow& row : sheet.settings) {
            data << QString::fromStdString(row.value);
        }
        data << page.shop << page.technician << page.customer << page.frameNumber << page.note;
        // Longer texts first, so none is cut by a shorter one inside it.
        std::sort(data.begin(), data.end(),
                  [](const QString& a, const QString& b) { return a.size() > b.size(); });
        for (const QString& known : data) {
            if (!known.isEmpty()) {
                text.remove(known);
            }
        }
        // The units that read the same in every language.
        text.remove(QRegularExpression(QStringLiteral(R"(\b(km/h|mm|mV|V|A)\b)")));
        const QRegularExpression word(QStringLiteral(R"(\p{L}{2,})"));
        QStringList left;
        for (const QRegularExpressionMatch& m : word.globalMatch(text)) {
            left << m.captured();
        }
        QVERIFY2(left.isEmpty(),
                 qPrintable(left.join(QLatin1Char(' ')) + QLatin1Char('\n') + text));
    }

    // The boxes, file dialogs and dialogs this program added, as the menus open them.
    void promptsAndDialogs() {
        Texts texts;
        Find<QAction>(m_form.get(), "ApplyProfile1")->trigger(); // no controller read yet
        readController();
        Find<QAction>(m_form.get(), "SaveAsProfile1")->trigger(); // nothing changed
        Find<QAction>(m_form.get(), "ExportSheet1")->trigger();   // its lines to fill, cancelled

        const QString copy = m_dir->filePath(QStringLiteral("Temp/Temp20261201 100000.can"));
        QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("Temp")));
        settings::SaveSettingsFile(copy.toStdString(), settings::SettingsImage{});
        m_prompts->fileNames = {copy};
        Find<QAction>(m_form.get(), "CompareWithFile1")->trigger();
        auto* differences = m_form->findChild<DifferencesDialog*>();
        QVERIFY(differences != nullptr);
        texts.addWidgets(*differences);

        // Backups is modal: walked, then closed, once it shows.
        QTimer::singleShot(0, this, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            QVERIFY(dialog != nullptr);
            QTRY_VERIFY(!qobject_cast<BackupsDialog*>(dialog)->loading());
            texts.addWidgets(*dialog);
            dialog->close();
        });
        Find<QAction>(m_form.get(), "Backups1")->trigger();
        Find<QAction>(m_form.get(), "SettingsGuide1")->trigger();
        auto* guide = m_form->findChild<SettingsGuideDialog*>();
        QVERIFY(guide != nullptr);
        texts.addWidgets(*guide);

        Find<TSpinEdit>(m_form.get(), "startupangle")->setValue(120);
        WindowProbe::markChanges(*m_form);
        m_form->close(); // asks over the unwritten change; cancelled
        QCOMPARE(m_prompts->calls.last().kind, ScriptedPrompts::Kind::Choose);
        texts.addPrompts(m_prompts->calls);
        Expect(texts);
    }
};

QTEST_MAIN(TestUntranslated)
#include "tst_untranslated.moc"
