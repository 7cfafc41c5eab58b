<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>Field</name>
    <message>
        <source>Hardware version of the controller, as it reports it</source>
        <translation>控制器报告的硬件版本</translation>
    </message>
    <message>
        <source>Firmware version of the controller</source>
        <translation>控制器的固件版本</translation>
    </message>
    <message>
        <source>Model name of the controller</source>
        <translation>控制器的型号名称</translation>
    </message>
    <message>
        <source>Serial number of the controller</source>
        <translation>控制器的序列号</translation>
    </message>
    <message>
        <source>Speed above which the motor stops assisting</source>
        <translation>超过此速度电机停止助力（限速）</translation>
    </message>
    <message>
        <source>km/h</source>
        <translation>km/h</translation>
    </message>
    <message>
        <source>0 to 199; shows its largest value when there is no speed limit</source>
        <translation>0 到 199；取消限速时显示最大值</translation>
    </message>
    <message>
        <source>Wheel size the speed is worked out from</source>
        <translation>用于计算速度的轮径</translation>
    </message>
    <message>
        <source>inch (400 to 700: millimetre sizes)</source>
        <translation>英寸（400 到 700：毫米尺寸）</translation>
    </message>
    <message>
        <source>the 26 sizes of the list; a size the controller holds that is not in the list is shown as it is and written back unchanged unless you change it</source>
        <translation>列表中的 26 种轮径；控制器中不在列表里的轮径按原样显示，除非您更改，否则原样写回</translation>
    </message>
    <message>
        <source>Rolling circumference of the wheel</source>
        <translation>车轮的滚动周长（轮周长）</translation>
    </message>
    <message>
        <source>mm</source>
        <translation>mm</translation>
    </message>
    <message>
        <source>the range of the chosen wheel size</source>
        <translation>所选轮径的范围</translation>
    </message>
    <message>
        <source>Crank rotation after which the motor starts to assist</source>
        <translation>曲柄转过此角度后电机开始助力（启动角度）</translation>
    </message>
    <message>
        <source>degrees</source>
        <translation>度</translation>
    </message>
    <message>
        <source>60 to 180</source>
        <translation>60 到 180</translation>
    </message>
    <message>
        <source>How fast assist comes in at each level: the greater, the sooner</source>
        <translation>各档助力来得多快（加速度）：越大越快</translation>
    </message>
    <message>
        <source>1 to 8; Write All raises each level to at least the one below it</source>
        <translation>1 到 8；“写”会把每一档提高到不低于低一档</translation>
    </message>
    <message>
        <source>Motor output power against human power</source>
        <translation>电机输出功率与人力之比</translation>
    </message>
    <message>
        <source>read only, 1 to 500</source>
        <translation>只读，1 到 500</translation>
    </message>
    <message>
        <source>Rated battery voltage</source>
        <translation>电池额定电压</translation>
    </message>
    <message>
        <source>V</source>
        <translation>V</translation>
    </message>
    <message>
        <source>read only</source>
        <translation>只读</translation>
    </message>
    <message>
        <source>Largest current the controller gives the motor</source>
        <translation>控制器给电机的最大电流</translation>
    </message>
    <message>
        <source>A</source>
        <translation>A</translation>
    </message>
    <message>
        <source>Battery voltage above which the motor is cut off</source>
        <translation>电池电压高于此值时切断电机</translation>
    </message>
    <message>
        <source>Battery voltage below which the motor is cut off</source>
        <translation>电池电压低于此值时切断电机</translation>
    </message>
    <message>
        <source>mV</source>
        <translation>mV</translation>
    </message>
    <message>
        <source>Battery voltage at which the low-voltage cut-off is lifted again</source>
        <translation>欠压切断后，电池电压恢复到此值时重新供电</translation>
    </message>
    <message>
        <source>Kind of motor</source>
        <translation>电机类型</translation>
    </message>
    <message>
        <source>0 Hub, 1 Middle, 2 Gearless; any other code shows Unknow</source>
        <translation>0 Hub，1 Middle，2 Gearless；其他代码显示 Unknow</translation>
    </message>
    <message>
        <source>Pole pairs of the motor</source>
        <translation>电机的极对数</translation>
    </message>
    <message>
        <source>Speed sensor setting, as a number</source>
        <translation>速度传感器设置，以数字表示</translation>
    </message>
    <message>
        <source>Motor temperature sensor</source>
        <translation>电机温度传感器</translation>
    </message>
    <message>
        <source>0 None, 1 10K 3435, 2 PT1000; any other code shows Unknow</source>
        <translation>0 None，1 10K 3435，2 PT1000；其他代码显示 Unknow</translation>
    </message>
    <message>
        <source>Gear reduction between motor and wheel</source>
        <translation>电机与车轮之间的减速比</translation>
    </message>
    <message>
        <source>read only, two decimals</source>
        <translation>只读，两位小数</translation>
    </message>
    <message>
        <source>Current limit of each assist level, as a share of the maximum current</source>
        <translation>各助力档的电流限制，占最大电流的百分比（功率分档）</translation>
    </message>
    <message>
        <source>%</source>
        <translation>%</translation>
    </message>
    <message>
        <source>1 to 100; Write All raises a level below the one beneath it, level 9 first</source>
        <translation>1 到 100；“写”会把低于低一档的档位提高，从第 9 档开始</translation>
    </message>
    <message>
        <source>Speed limit of each assist level, as a share of the speed limit</source>
        <translation>各助力档的限速，占限速的百分比（速度分档）</translation>
    </message>
</context>
</TS>
