// The translation files against the sources: lupdate finds every translatable text, each has a
// finished Chinese form (and an English plural form where it counts), and the Chinese uses the
// glossary's terms.
#include "ui/settings_guide.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <algorithm>

using namespace ui;

namespace {

// The source tree's root is compiled in, so the tests find the translations and scripts whatever
// directory they run from.
const QString kSourceDir = QStringLiteral(EBIKESET_SOURCE_DIR);

struct Message {
    QString context;
    QString source;
    QStringList forms; // the translation, one per plural form
    // True only for a translation element that carries no type attribute; a message without such
    // an element stays false.
    bool finished = false;
};

// Walks the XML once, front to back. A context's name comes before its messages, so the last name
// read is the context of each message that follows. Empty input gives an empty list, which a
// caller can't tell from a file without messages.
QList<Message> ParseTs(const QByteArray& xml) {
    QList<Message> messages;
    QXmlStreamReader reader(xml);
    QString context;
    Message current;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement()) {
            // A message is stored at its end tag, when its source and translation have both been
            // read. One without a translation is stored too, with no forms, so Unfinished reports
            // it.
            if (reader.isEndElement() && reader.name() == u"message") {
                messages << current;
            }
            continue;
        }
        if (reader.name() == u"name") {
            context = reader.readElementText();
        } else if (reader.name() == u"message") {
            // Starts afresh, so no form or finished mark of the previous message carries over.
            current = Message{context, {}, {}, false};
        } else if (reader.name() == u"source") {
            current.source = reader.readElementText();
        } else if (reader.name() == u"translation") {
            const QString type = reader.attributes().value(QStringLiteral("type")).toString();
            // Any type value counts as not finished, not just "unfinished".
            current.finished = type.isEmpty();
            bool numerus = false;
            QString text;
            while (!(reader.isEndElement() && reader.name() == u"translation")) {
                reader.readNext();
                if (reader.isStartElement() && reader.name() == u"numerusform") {
                    numerus = true;
                    current.forms << reader.readElementText();
                } else if (reader.isCharacters()) {
                    // The reader may deliver one text in several pieces, so they are joined rather
                    // than assigned.
                    text += reader.text();
                }
            }
            // In a plural message the collected text is only the white space between the
            // numerusform elements, so it is dropped. Otherwise it is the single form, kept even
            // when empty so that Unfinished sees it.
            if (!numerus) {
                current.forms << text;
            }
        }
    }
    return messages;
}

// Messages without a finished translation in every form.
QStringList Unfinished(const QList<Message>& messages, int forms) {
    QStringList names;
    for (const Message& m : messages) {
        const bool empty = std::any_of(m.forms.cbegin(), m.forms.cend(),
                                       [](const QString& f) { return f.isEmpty(); });
        // The count must match exactly. With forms = 2, a plain message with its one form is
        // reported as well, so a file checked that way may hold plurals only. A message with no
        // forms passes the empty test and is caught here by the count.
        if (!m.finished || empty || m.forms.size() != forms) {
            names << m.context + QStringLiteral(": ") + m.source;
        }
    }
    return names;
}

struct Term {
    QString english;
    QString chinese;
};

// Reads one term per line, English and Chinese split by a tab. A line without exactly two columns
// is skipped silently. Trimming also takes off the carriage return of a Windows line end.
QList<Term> ParseGlossary(const QString& text) {
    QList<Term> terms;
    for (const QString& line : text.split(u'\n')) {
        if (line.startsWith(u'#') || line.trimmed().isEmpty()) {
            continue;
        }
        const QStringList parts = line.split(u'\t');
        if (parts.size() == 2) {
            terms << Term{parts[0].trimmed(), parts[1].trimmed()};
        }
    }
    // Longer terms first, so "no speed limit" is not also taken for "speed limit".
    std::stable_sort(terms.begin(), terms.end(), [](const Term& a, const Term& b) {
        return a.english.size() > b.english.size();
    });
    return terms;
}

// The messages whose source holds a term of the glossary while a translation lacks its
// Chinese, as "term: source".
QStringList GlossaryMisses(const QList<Message>& messages, const QList<Term>& glossary) {
    QStringList misses;
    for (const Message& m : messages) {
        // A working copy: found terms are blanked out in it, while the report still quotes the
        // full source.
        QString source = m.source;
        for (const Term& term : glossary) {
            // The term must stand as a whole word, in any case, with an optional s or es. "port"
            // is found in "%n ports" but not in "report" or "port-side", because letters, digits,
            // underscores and hyphens on either side rule a match out.
            const QRegularExpression word(QStringLiteral("(?<![\\w-])%1(s|es)?(?![\\w-])")
                                              .arg(QRegularExpression::escape(term.english)),
                                          QRegularExpression::CaseInsensitiveOption);
            if (!source.contains(word)) {
                continue;
            }
            // "No speed limit on this port" becomes "\x01 on this port": "speed limit" no longer
            // matches, "port" still does. The mark is neither a word character nor a hyphen, so it
            // doesn't block a term next to it. This relies on ParseGlossary's order, longest
            // first.
            source.replace(word, QStringLiteral("\x01")); // a found term is no shorter one
            for (const QString& form : m.forms) {
                if (!form.contains(term.chinese)) {
                    misses << term.english + QStringLiteral(": ") + m.source;
                    // One miss per term and message is enough, however many forms lack the
                    // Chinese.
                    break;
                }
            }
        }
    }
    return misses;
}

// A file that can't be opened reads as empty, so a check that would pass on nothing needs its own
// test for content.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString TsPath(const QString& dir, const QString& language) {
    return dir + QStringLiteral("/ebikeset_%1.ts").arg(language);
}

} // namespace

class TestTranslationFiles : public QObject {
    Q_OBJECT

  private slots:
    // The checks below find what they look for.
    void checksFindFaults() {
        // The first message is right for both of its terms, the second lacks 限速, the third is
        // empty and unfinished, and the fourth says 端口 where the glossary has 串口, inside a plural
        // form.
        const QByteArray ts = R"(<?xml version="1.0" encoding="utf-8"?>
<TS version="2.1" language="zh_CN">
<context><name>C</name>
<message><source>No speed limit on this port</source>
<translation>取消限速的串口</translation></message>
<message><source>Speed limit: %1</source><translation>速度限制：%1</translation></message>
<message><source>New text</source><translation type="unfinished"></translation></message>
<message numerus="yes"><source>%n ports</source>
<translation><numerusform>%n 个端口</numerusform></translation></message>
</context></TS>)";
        const QList<Message> messages = ParseTs(ts);
        QCOMPARE(messages.size(), 4);
        QCOMPARE(Unfinished(messages, 1), QStringList{"C: New text"});
        const QList<Term> glossary =
            ParseGlossary("# comment\nport\t串口\nspeed limit\t限速\nno speed limit\t取消限速\n");
        QCOMPARE(glossary.first().english, QStringLiteral("no speed limit"));
        QCOMPARE(GlossaryMisses(messages, glossary),
                 (QStringList{"speed limit: Speed limit: %1", "port: %n ports"}));
    }

    // lupdate over the sources into copies of the files: nothing new, nothing gone, every text
    // finished (one Chinese form; the English file the two forms of each plural).
    void filesAreCurrentAndFinished_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("forms");
        QTest::newRow("Chinese") << "zh_CN" << 1;
        QTest::newRow("English plurals") << "en" << 2;
    }
    void filesAreCurrentAndFinished() {
        QFETCH(QString, language);
        QFETCH(int, forms);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString repository = TsPath(kSourceDir + QStringLiteral("/translations"), language);
        const QString copy = TsPath(dir.path(), language);
        // The script updates both files.
        for (const char* each : {"zh_CN", "en"}) {
            const QString target = TsPath(dir.path(), QString::fromLatin1(each));
            QVERIFY(QFile::copy(
                TsPath(kSourceDir + QStringLiteral("/translations"), QString::fromLatin1(each)),
                target));
            // QFile::copy carries the permissions over, so from a read-only source tree the script
            // could not write to the copies.
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        }

        QProcess update;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LUPDATE"), QStringLiteral(EBIKESET_LUPDATE));
        update.setProcessEnvironment(env);
        update.start(kSourceDir + QStringLiteral("/scripts/update-translations"), {dir.path()});
        // Also false when the script can't be started, not just after the 60 seconds.
        QVERIFY(update.waitForFinished(60000));
        QVERIFY2(update.exitStatus() == QProcess::NormalExit && update.exitCode() == 0,
                 update.readAllStandardError().constData());

        const QByteArray updated = ReadAll(copy);
        const QList<Message> messages = ParseTs(updated);
        // An empty or unreadable copy would have no unfinished messages and so pass the next
        // check.
        QVERIFY(!messages.isEmpty());
        const QStringList unfinished = Unfinished(messages, forms);
        // Comes before the comparison of the files, because a new text would fail that too, and
        // this message names the texts to translate.
        QVERIFY2(unfinished.isEmpty(),
                 qPrintable(QStringLiteral("no finished translation (scripts/update-translations, "
                                           "then translate in %1):\n")
                                .arg(repository) +
                            unfinished.join(u'\n')));
        // Compared byte for byte, so whatever the script changes counts, even where each text is
        // translated.
        QVERIFY2(updated == ReadAll(repository),
                 qPrintable(repository + QStringLiteral(" is not what scripts/update-translations "
                                                        "makes of it: run it")));
    }

    // Where a text holds a glossary term, its Chinese holds the glossary's Chinese for it.
    void glossaryTermsAreKept() {
        const QString dir = kSourceDir + QStringLiteral("/translations");
        const QList<Term> glossary =
            ParseGlossary(QString::fromUtf8(ReadAll(dir + QStringLiteral("/glossary.tsv"))));
        // With few or no terms read, hardly anything could be missed and the test would pass
        // without checking much.
        QVERIFY(glossary.size() > 20);
        const QStringList misses =
            GlossaryMisses(ParseTs(ReadAll(TsPath(dir, QStringLiteral("zh_CN")))) +
                               ParseTs(ReadAll(TsPath(dir, QStringLiteral("fields_zh_CN")))),
                           glossary);
        QVERIFY2(misses.isEmpty(), qPrintable(QStringLiteral("the Chinese does not use the "
                                                             "glossary's term:\n") +
                                              misses.join(u'\n')));
    }

    // Chinese sentences quote with “…”; ASCII quotes stand only around a command to type.
    void chineseQuotes() {
        const QString dir = kSourceDir + QStringLiteral("/translations");
        const QRegularExpression ascii(QStringLiteral("\"([^\"]*)\""));
        // Printable ASCII with a space inside, so at least two words: "make all" counts as a
        // command, while "OK" or anything with a Chinese character does not.
        const QRegularExpression command(QStringLiteral("^[\\x20-\\x7E]+ [\\x20-\\x7E]+$"));
        QStringList wrong;
        for (const QString& language : {QStringLiteral("zh_CN"), QStringLiteral("fields_zh_CN")}) {
            for (const Message& m : ParseTs(ReadAll(TsPath(dir, language)))) {
                for (const QString& form : m.forms) {
                    QString rest = form;
                    // The search runs over the unchanged form while the commands are taken out of
                    // the copy, so removals don't shift the matches.
                    for (const auto& quoted : ascii.globalMatch(form)) {
                        if (command.match(quoted.captured(1)).hasMatch()) {
                            rest.remove(quoted.captured(0));
                        }
                    }
                    // What remains is a quoted text that is no command, or a quote without its
                    // partner.
                    if (rest.contains(u'"')) {
                        wrong << form;
                    }
                }
            }
        }
        QVERIFY2(wrong.isEmpty(),
                 qPrintable(QStringLiteral("ASCII quotes in Chinese:\n") + wrong.join(u'\n')));
    }

    // The field rows' texts the guide shows (kept by hand, lupdate does not see them) each have a
    // finished Chinese form, and the file holds no text the rows no longer have.
    void guideTextsAreTranslated() {
        const QString dir = kSourceDir + QStringLiteral("/translations");
        const QList<Message> fields = ParseTs(ReadAll(TsPath(dir, QStringLiteral("fields_zh_CN"))));
        QCOMPARE(Unfinished(fields, 1), QStringList());
        QSet<QString> translated;
        for (const Message& m : fields) {
            translated << m.source;
        }
        // A guide text may also be translated in the lupdate file under the context Guide. Only
        // its presence is noted here; filesAreCurrentAndFinished checks that it is finished.
        for (const Message& m : ParseTs(ReadAll(TsPath(dir, QStringLiteral("zh_CN"))))) {
            if (m.context == QStringLiteral("Guide")) {
                translated << m.source;
            }
        }
        QSet<QString> used;
        QStringList missing;
        for (const GuideEntry& entry : SettingsGuide()) {
            for (const char* text : {entry.meaning, entry.unit, entry.range.c_str()}) {
                const QString t = QString::fromUtf8(text);
                // An entry without a unit or range has nothing to translate.
                if (!t.isEmpty()) {
                    used << t;
                    if (!translated.contains(t)) {
                        missing << t;
                    }
                }
            }
        }
        QVERIFY2(
            missing.isEmpty(),
            qPrintable(QStringLiteral("no Chinese in translations/ebikeset_fields_zh_CN.ts:\n") +
                       missing.join(u'\n')));
        QStringList stale;
        // Only the fields file is searched for leftovers, as the other one is compared with
        // lupdate's result.
        for (const Message& m : fields) {
            if (!used.contains(m.source)) {
                stale << m.source;
            }
        }
        QVERIFY2(stale.isEmpty(),
                 qPrintable(QStringLiteral("no longer a field's text:\n") + stale.join(u'\n')));
    }
};

QTEST_MAIN(TestTranslationFiles)
#include "tst_translation_files.moc"
