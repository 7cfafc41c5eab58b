/*
 * Holds the fixed table that ties a widget's name to its English and Chinese captions, and hands
 * it out by reference. The table is built on the first call and lives until the program ends, so
 * callers may keep the reference and the pointers in it.
 */
#include "rules/captions.h"

#include <QtGlobal>

namespace rules {

const std::array<Caption, 25>& CaptionTable() {
    // The size is part of the type: adding a row means raising 25 here, in the return type and in
    // the header. Too many rows do not compile, while too few leave null pointers at the end.
    // QT_TRANSLATE_NOOP only marks the English text for the translation tools under the context
    // "Caption"; the stored value stays the plain literal, and a translation has to be looked up
    // where the text is used.
    static const std::array<Caption, 25> kTable{{
        {"Btn_Open", QT_TRANSLATE_NOOP("Caption", "Open Port"), "打开串口"},
        {"Btn_Read", QT_TRANSLATE_NOOP("Caption", "Read All"), "读"},
        {"Btn_Save", QT_TRANSLATE_NOOP("Caption", "Write All"), "写"},
        {"Label96", QT_TRANSLATE_NOOP("Caption", "Hardware version"), "硬件版本"},
        {"Label97", QT_TRANSLATE_NOOP("Caption", "Software version"), "软件版本"},
        {"Label98", QT_TRANSLATE_NOOP("Caption", "Model"), "型号"},
        {"Label122", QT_TRANSLATE_NOOP("Caption", "Voltage(v)"), "电压(v)"},
        {"Label123", QT_TRANSLATE_NOOP("Caption", "Max Current(a)"), "电流(a)"},
        {"Label126", QT_TRANSLATE_NOOP("Caption", "Over Cut Voltage(v)"), "过压保护(v)"},
        {"Label127", QT_TRANSLATE_NOOP("Caption", "Low Cut Voltage(mv)"), "欠压保护(mv)"},
        {"Label128", QT_TRANSLATE_NOOP("Caption", "Restore Voltage(mv)"), "欠压恢复(mv)"},
        {"Label134", QT_TRANSLATE_NOOP("Caption", "Motor Type"), "电机类型"},
        {"Label135", QT_TRANSLATE_NOOP("Caption", "Pairs"), "极对数"},
        {"Label136", QT_TRANSLATE_NOOP("Caption", "Reduction Ratio"), "减速比"},
        {"Label1", QT_TRANSLATE_NOOP("Caption", "Speed Sensor"), "速度传感器"},
        {"Label137", QT_TRANSLATE_NOOP("Caption", "Temp Sensor"), "温度传感器"},
        {"Label100", QT_TRANSLATE_NOOP("Caption", "Speed limit(km/h)"), "限速(km/h)"},
        {"Label101", QT_TRANSLATE_NOOP("Caption", "Wheel diameter(inch)"), "轮径(inch)"},
        {"Label103", QT_TRANSLATE_NOOP("Caption", "Circumference(mm)"), "轮周长(mm)"},
        {"nospeedlimt", QT_TRANSLATE_NOOP("Caption", "No Speed limit"), "取消限速"},
        {"Label106", QT_TRANSLATE_NOOP("Caption", "Acceleration(1-8)"), "加速度(1-8)"},
        {"Label117", QT_TRANSLATE_NOOP("Caption", "Motor Ramp Curve(1-500)"),
         "电机加速曲线(1-500)"},
        {"Label120", QT_TRANSLATE_NOOP("Caption", "Startup Angle(60-180 Degree)"),
         "启动角度(60-180 Degree)"},
        {"Label110", QT_TRANSLATE_NOOP("Caption", "Speed Limit(%)"), "速度分档(%)"},
        {"Label115", QT_TRANSLATE_NOOP("Caption", "Current Limit(%)"), "功率分档(%)"},
    }};
    return kTable;
}

} // namespace rules
