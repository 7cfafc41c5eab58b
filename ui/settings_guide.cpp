#include "ui/settings_guide.h"

#include "settings/fields.h"

#include <QGroupBox>
#include <QWidget>
#include <list>
#include <string>

namespace {

// The rows' texts are literals, so each ends in a null.
const char* Text(std::string_view text) {
    return text.empty() ? "" : text.data();
}

// The guide lives as long as the program; so do the texts made for it.
const char* Keep(std::string text) {
    static std::list<std::string> kept;
    return kept.emplace_back(std::move(text)).c_str();
}

} // namespace

const std::vector<GuideEntry>& SettingsGuide() {
    static const std::vector<GuideEntry> guide = [] {
        std::vector<GuideEntry> entries;
        for (const settings::TextField& t : settings::TextFields) {
            entries.push_back({Text(t.widget), Text(t.caption), Text(t.meaning), "", "read only"});
        }
        for (const settings::Field& f : settings::NumericFields) {
            entries.push_back({Text(f.widgets[0]), Text(f.caption), Text(f.meaning), Text(f.unit),
                               Keep(settings::ValuesText(f))});
            if (f.format == settings::Format::SpeedLimit) {
                entries.push_back({"nospeedlimt", "No Speed limit",
                                   "Assist at any speed: the speed limit is not used", "",
                                   "on or off"});
            }
        }
        // The debugger's lights.
        entries.push_back(
            {"Shape1", "Link", "Green while the debugger is linked to the controller", "", ""});
        entries.push_back(
            {"Shape2", "Controller on-line", "Green while the controller answers", "", ""});
        entries.push_back(
            {"Shape3", "Read/Write", "Blinks while settings are being read or written", "", ""});
        return entries;
    }();
    return guide;
}

QString GuideHint(const GuideEntry& entry) {
    QString hint = QString::fromUtf8(entry.meaning);
    if (*entry.unit != '\0') {
        hint += QStringLiteral(" (%1)").arg(QString::fromUtf8(entry.unit));
    }
    if (*entry.range != '\0') {
        hint += QStringLiteral(": %1").arg(QString::fromUtf8(entry.range));
    }
    return hint;
}

QString SettingsGuideHtml() {
    QString html = QStringLiteral("<table cellpadding='4'><tr><th align='left'>Field</th>"
                                  "<th align='left'>Meaning</th><th align='left'>Unit</th>"
                                  "<th align='left'>Range and codes</th></tr>");
    for (const GuideEntry& e : SettingsGuide()) {
        html += QStringLiteral("<tr><td><b>%1</b></td><td>%2</td><td>%3</td><td>%4</td></tr>")
                    .arg(QString::fromUtf8(e.caption).toHtmlEscaped(),
                         QString::fromUtf8(e.meaning).toHtmlEscaped(),
                         QString::fromUtf8(e.unit).toHtmlEscaped(),
                         QString::fromUtf8(e.range).toHtmlEscaped());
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
        if (!field->toolTip().isEmpty() && field->toolTip() != groupHint) {
            continue; // a hint of its own
        }
        field->setToolTip(groupHint.isEmpty()
                              ? GuideHint(entry)
                              : GuideHint(entry) + QStringLiteral("\n\n") + groupHint);
    }
}
