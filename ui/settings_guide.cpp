#include "ui/settings_guide.h"

#include "settings/fields.h"
#include "ui/language.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>
#include <string>

namespace ui {

namespace {

// The rows' texts are literals, so each ends in a null.
const char* Text(std::string_view text) {
    return text.empty() ? "" : text.data();
}

const char* const kGivenHint = "ebikesetGuideHint";

} // namespace

const std::vector<GuideEntry>& SettingsGuide() {
    static const std::vector<GuideEntry> kGuide = [] {
        std::vector<GuideEntry> entries;
        for (const settings::TextField& t : settings::TextFields) {
            entries.push_back({Text(t.widget), Text(t.caption), Text(t.meaning), "",
                               QT_TRANSLATE_NOOP("Guide", "read only")});
        }
        for (const settings::Field& f : settings::NumericFields) {
            entries.push_back({Text(f.widgets[0]), Text(f.caption), Text(f.meaning), Text(f.unit),
                               settings::ValuesText(f)});
            if (f.format == settings::Format::SpeedLimit) {
                entries.push_back(
                    {"nospeedlimt", "No Speed limit",
                     QT_TRANSLATE_NOOP("Guide", "Assist at any speed: the speed limit is "
                                                "not used"),
                     "", QT_TRANSLATE_NOOP("Guide", "on or off")});
            }
        }
        // The debugger's lights.
        entries.push_back(
            {"Shape1", "Link",
             QT_TRANSLATE_NOOP("Guide", "Green while the debugger is linked to the controller"), "",
             ""});
        entries.push_back({"Shape2", "Controller on-line",
                           QT_TRANSLATE_NOOP("Guide", "Green while the controller answers"), "",
                           ""});
        entries.push_back(
            {"Shape3", "Read/Write",
             QT_TRANSLATE_NOOP("Guide", "Blinks while settings are being read or written"), "",
             ""});
        return entries;
    }();
    return kGuide;
}

namespace {

// A guide text in the installed language: the field rows' texts are in the translation file's
// context "Field", the guide's own in "Guide"; a caption of the switchable table as the window
// shows it; the fixed labels of the lights ("Link") stay as they are.
QString Translated(const char* text) {
    if (*text == '\0') {
        return {};
    }
    const QString field = QCoreApplication::translate("Field", text);
    return field != QLatin1String(text) ? field : QCoreApplication::translate("Guide", text);
}

} // namespace

QString GuideHint(const GuideEntry& entry) {
    // One pattern a line, so the language's own brackets and colon join its parts.
    const QString meaning = Translated(entry.meaning);
    const QString unit = Translated(entry.unit);
    const QString range = Translated(entry.range.c_str());
    if (!unit.isEmpty() && !range.isEmpty()) {
        return QCoreApplication::translate("Guide", "%1 (%2): %3").arg(meaning, unit, range);
    }
    if (!unit.isEmpty()) {
        return QCoreApplication::translate("Guide", "%1 (%2)").arg(meaning, unit);
    }
    if (!range.isEmpty()) {
        return QCoreApplication::translate("Guide", "%1: %2").arg(meaning, range);
    }
    return meaning;
}

QString SettingsGuideHtml() {
    QString html = QStringLiteral("<table cellpadding='4'><tr><th align='left'>%1</th>"
                                  "<th align='left'>%2</th><th align='left'>%3</th>"
                                  "<th align='left'>%4</th></tr>")
                       .arg(QCoreApplication::translate("Guide", "Field"),
                            QCoreApplication::translate("Guide", "Meaning"),
                            QCoreApplication::translate("Guide", "Unit"),
                            QCoreApplication::translate("Guide", "Range and codes"));
    for (const GuideEntry& e : SettingsGuide()) {
        html += QStringLiteral("<tr><td><b>%1</b></td><td>%2</td><td>%3</td><td>%4</td></tr>")
                    .arg(CaptionText(e.caption).toHtmlEscaped(),
                         Translated(e.meaning).toHtmlEscaped(), Translated(e.unit).toHtmlEscaped(),
                         Translated(e.range.c_str()).toHtmlEscaped());
    }
    return html + QStringLiteral("</table>");
}

void ApplyGuideHints(QWidget& window) {
    for (const GuideEntry& entry : SettingsGuide()) {
        auto* field = window.findChild<QWidget*>(QString::fromLatin1(entry.field));
        if (field == nullptr) {
            continue;
        }
        QString groupHint;
        for (QWidget* up = field->parentWidget(); up != nullptr; up = up->parentWidget()) {
            if (qobject_cast<QGroupBox*>(up) != nullptr) {
                groupHint = up->toolTip();
                break;
            }
        }
        // The guide's hint given before is replaced in the language now installed.
        const QVariant given = field->property(kGivenHint);
        if (!field->toolTip().isEmpty() && field->toolTip() != groupHint &&
            (!given.isValid() || field->toolTip() != given.toString())) {
            continue; // a hint of its own
        }
        const QString hint = groupHint.isEmpty()
                                 ? GuideHint(entry)
                                 : GuideHint(entry) + QStringLiteral("\n\n") + groupHint;
        field->setToolTip(hint);
        field->setProperty(kGivenHint, hint);
    }
}

SettingsGuideDialog::SettingsGuideDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SettingsGuide"));
    m_text = new QTextBrowser(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    resize(760, 560);
    retranslate();
}

void SettingsGuideDialog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    QDialog::changeEvent(event);
}

void SettingsGuideDialog::retranslate() {
    setWindowTitle(tr("Settings guide"));
    m_text->setHtml(SettingsGuideHtml());
}

} // namespace ui
