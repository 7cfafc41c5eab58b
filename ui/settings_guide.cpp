#include "ui/settings_guide.h"

#include <QGroupBox>
#include <QWidget>

const std::vector<GuideEntry>& SettingsGuide() {
    static const std::vector<GuideEntry> guide{
        {"info_hardware", "Hardware version",
         "Hardware version of the controller, as it reports it", "", "read only"},
        {"info_software", "Software version", "Firmware version of the controller", "",
         "read only"},
        {"info_model", "Model", "Model name of the controller", "", "read only"},
        {"info_sn", "S/N", "Serial number of the controller", "", "read only"},
        {"info_vol", "Voltage", "Rated battery voltage", "V", "read only"},
        {"info_cur", "Max Current", "Largest current the controller gives the motor", "A",
         "read only"},
        {"info_overvol", "Over Cut Voltage", "Battery voltage above which the motor is cut off",
         "V", "read only"},
        {"info_lowvol", "Low Cut Voltage", "Battery voltage below which the motor is cut off", "mV",
         "read only"},
        {"info_restorevol", "Restore Voltage",
         "Battery voltage at which the low-voltage cut-off is lifted again", "mV", "read only"},
        {"motor_type_d18", "Motor Type", "Kind of motor", "",
         "0 Hub, 1 Middle (mid drive), 2 Gearless; any other code shows Unknow"},
        {"motor_pairs_d19", "Pairs", "Pole pairs of the motor", "", "read only"},
        {"motor_rr_d22_d23", "Reduction Ratio", "Gear reduction between motor and wheel", "",
         "read only, two decimals"},
        {"motor_speed_sensor_d20", "Speed Sensor", "Speed sensor setting, as a number", "",
         "read only"},
        {"motor_temp_d21", "Temp Sensor", "Motor temperature sensor", "",
         "0 None, 1 10K 3435 (NTC), 2 PT1000; any other code shows Unknow"},
        {"speedlimit", "Speed limit", "Speed above which the motor stops assisting", "km/h",
         "0 to 199; shows 199 when there is no speed limit"},
        {"nospeedlimt", "No Speed limit", "Assist at any speed: the speed limit is not used", "",
         "on or off"},
        {"rimzise_inch", "Wheel diameter", "Wheel size the speed is worked out from",
         "inch (400 to 700: millimetre sizes)",
         "the 26 sizes of the list; a size the controller holds that is not in the list is shown "
         "as it is and written back unchanged unless you change it"},
        {"rimzise_mm", "Circumference", "Rolling circumference of the wheel", "mm",
         "the range of the chosen wheel size"},
        {"SpinESpinEdit_6011_49", "Speed Limit(%)",
         "Speed limit of each assist level, as a share of the speed limit", "%",
         "1 to 100; Write All raises a level below the one beneath it, level 9 first"},
        {"SpinESpinEdit_6011_40", "Current Limit(%)",
         "Current limit of each assist level, as a share of the maximum current", "%",
         "1 to 100; Write All raises a level below the one beneath it, level 9 first"},
        {"SpinEdit_6010_1", "Acceleration(1-8)",
         "How fast assist comes in at each level: the greater, the sooner", "",
         "1 to 8; Write All raises each level to at least the one below it"},
        {"startupangle", "Startup Angle", "Crank rotation after which the motor starts to assist",
         "degrees", "60 to 180"},
        {"Shape1", "Link", "Green while the debugger is linked to the controller", "", ""},
        {"Shape2", "Controller on-line", "Green while the controller answers", "", ""},
        {"Shape3", "Read/Write", "Blinks while settings are being read or written", "", ""},
    };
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
