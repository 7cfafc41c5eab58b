<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>Caption</name>
    <message>
        <source>Open Port</source>
        <translation>打开串口</translation>
    </message>
    <message>
        <source>Read All</source>
        <translation>读</translation>
    </message>
    <message>
        <source>Write All</source>
        <translation>写</translation>
    </message>
    <message>
        <source>Hardware version</source>
        <translation>硬件版本</translation>
    </message>
    <message>
        <source>Software version</source>
        <translation>软件版本</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>型号</translation>
    </message>
    <message>
        <source>Voltage(v)</source>
        <translation>电压(v)</translation>
    </message>
    <message>
        <source>Max Current(a)</source>
        <translation>电流(a)</translation>
    </message>
    <message>
        <source>Over Cut Voltage(v)</source>
        <translation>过压保护(v)</translation>
    </message>
    <message>
        <source>Low Cut Voltage(mv)</source>
        <translation>欠压保护(mv)</translation>
    </message>
    <message>
        <source>Restore Voltage(mv)</source>
        <translation>欠压恢复(mv)</translation>
    </message>
    <message>
        <source>Motor Type</source>
        <translation>电机类型</translation>
    </message>
    <message>
        <source>Pairs</source>
        <translation>极对数</translation>
    </message>
    <message>
        <source>Reduction Ratio</source>
        <translation>减速比</translation>
    </message>
    <message>
        <source>Speed Sensor</source>
        <translation>速度传感器</translation>
    </message>
    <message>
        <source>Temp Sensor</source>
        <translation>温度传感器</translation>
    </message>
    <message>
        <source>Speed limit(km/h)</source>
        <translation>限速(km/h)</translation>
    </message>
    <message>
        <source>Wheel diameter(inch)</source>
        <translation>轮径(inch)</translation>
    </message>
    <message>
        <source>Circumference(mm)</source>
        <translation>轮周长(mm)</translation>
    </message>
    <message>
        <source>No Speed limit</source>
        <translation>取消限速</translation>
    </message>
    <message>
        <source>Acceleration(1-8)</source>
        <translation>加速度(1-8)</translation>
    </message>
    <message>
        <source>Motor Ramp Curve(1-500)</source>
        <translation>电机加速曲线(1-500)</translation>
    </message>
    <message>
        <source>Startup Angle(60-180 Degree)</source>
        <translation>启动角度(60-180 Degree)</translation>
    </message>
    <message>
        <source>Speed Limit(%)</source>
        <translation>速度分档(%)</translation>
    </message>
    <message>
        <source>Current Limit(%)</source>
        <translation>功率分档(%)</translation>
    </message>
</context>
<context>
    <name>ChangeMarks</name>
    <message>
        <source>changed, not written yet</source>
        <translation>已更改，尚未写入</translation>
    </message>
</context>
<context>
    <name>FieldName</name>
    <message>
        <source>%1, level %2</source>
        <translation>%1，第 %2 档</translation>
    </message>
</context>
<context>
    <name>Guide</name>
    <message>
        <source>read only</source>
        <translation>只读</translation>
    </message>
    <message>
        <source>Assist at any speed: the speed limit is not used</source>
        <translation>任何速度下都助力：不使用限速</translation>
    </message>
    <message>
        <source>on or off</source>
        <translation>开或关</translation>
    </message>
    <message>
        <source>Green while the debugger is linked to the controller</source>
        <translation>调试器与控制器连接时为绿色</translation>
    </message>
    <message>
        <source>Green while the controller answers</source>
        <translation>控制器应答时为绿色</translation>
    </message>
    <message>
        <source>Blinks while settings are being read or written</source>
        <translation>读写设置时闪烁</translation>
    </message>
    <message>
        <source>Field</source>
        <translation>字段</translation>
    </message>
    <message>
        <source>Meaning</source>
        <translation>含义</translation>
    </message>
    <message>
        <source>Unit</source>
        <translation>单位</translation>
    </message>
    <message>
        <source>Range and codes</source>
        <translation>范围和代码</translation>
    </message>
    <message>
        <source>%1 (%2): %3</source>
        <translation>%1（%2）：%3</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1（%2）</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1：%2</translation>
    </message>
</context>
<context>
    <name>InputErrors</name>
    <message>
        <source>not a regular file</source>
        <translation>不是普通文件</translation>
    </message>
    <message>
        <source>larger than %1 KiB; no profile</source>
        <translation>大于 %1 KiB，不是配置文件</translation>
    </message>
    <message>
        <source>not UTF-8 text</source>
        <translation>不是 UTF-8 文本</translation>
    </message>
    <message>
        <source>unknown section %1; a profile has [profile] and [settings]</source>
        <translation>未知的节 %1；配置文件只有 [profile] 和 [settings]（设置）两节</translation>
    </message>
    <message>
        <source>[%1] given twice (first on line %2)</source>
        <translation>[%1] 出现了两次（首次在第 %2 行）</translation>
    </message>
    <message>
        <source>expected FIELD = VALUE, a [section] or a comment, not “%1”</source>
        <translation>应为 FIELD = VALUE、[节] 或注释，而不是“%1”</translation>
    </message>
    <message>
        <source>“%1” outside a section: put it under [profile] or [settings]</source>
        <translation>“%1”不在任何节中：请放在 [profile] 或 [settings]（设置）之下</translation>
    </message>
    <message>
        <source>[profile] takes name, models and hardware, not “%1”</source>
        <translation>[profile] 只接受 name、models（型号）和 hardware（硬件），不接受“%1”</translation>
    </message>
    <message>
        <source>“%1” is no field name (FIELD or FIELD[LEVEL])</source>
        <translation>“%1”不是字段名（FIELD 或 FIELD[档位]）</translation>
    </message>
    <message>
        <source>%1 given twice (first on line %2)</source>
        <translation>%1 出现了两次（首次在第 %2 行）</translation>
    </message>
    <message>
        <source>name= is empty</source>
        <translation>name= 为空</translation>
    </message>
    <message>
        <source>%1= holds an empty text; name each one, separated by commas</source>
        <translation>%1= 含有空项；请逐一写出，以逗号分隔</translation>
    </message>
    <message>
        <source>no [profile] section with its name=</source>
        <translation>没有带 name= 的 [profile] 节</translation>
    </message>
    <message>
        <source>[profile] has no name=</source>
        <translation>[profile] 没有 name=</translation>
    </message>
    <message>
        <source>no field in [settings]: the profile sets nothing</source>
        <translation>[settings]（设置）中没有字段：此配置文件不设置任何内容</translation>
    </message>
    <message>
        <source>expected FIELD = VALUE</source>
        <translation>应为 FIELD = VALUE</translation>
    </message>
    <message>
        <source>a comment starts a line of its own</source>
        <translation>注释须单独成行</translation>
    </message>
    <message>
        <source>unit “%1”: write %2</source>
        <translation>单位“%1”：请写 %2</translation>
    </message>
    <message>
        <source>takes a whole number from %1 to %2</source>
        <translation>取 %1 到 %2 之间的整数</translation>
    </message>
    <message>
        <source>takes a whole number from %1 to %2 %3</source>
        <translation>取 %1 到 %2 %3 之间的整数</translation>
    </message>
    <message>
        <source>write the size without “%1”</source>
        <translation>写尺寸时不要带“%1”</translation>
    </message>
    <message>
        <source>“%1” is not a number</source>
        <translation>“%1”不是数字</translation>
    </message>
    <message>
        <source>takes a wheel size from 0 to %1 inches</source>
        <translation>轮径取 0 到 %1 英寸</translation>
    </message>
    <message>
        <source>%1 is not a size of the wheel-size list (%2)</source>
        <translation>%1 不在轮径列表中（%2）</translation>
    </message>
    <message>
        <source>name a level: %1[1] to %1[%2]</source>
        <translation>请指明档位：%1[1] 到 %1[%2]</translation>
    </message>
    <message>
        <source>%1 has no levels</source>
        <translation>%1 没有档位</translation>
    </message>
    <message>
        <source>%1 is shown only; the window does not change it</source>
        <translation>%1 只显示；窗口不会更改它</translation>
    </message>
    <message>
        <source>unknown field %1</source>
        <translation>未知字段 %1</translation>
    </message>
    <message>
        <source>unknown field %1 (did you mean %2?)</source>
        <translation>未知字段 %1（是否指 %2？）</translation>
    </message>
    <message>
        <source>%1: no such level</source>
        <translation>%1：没有此档位</translation>
    </message>
    <message>
        <source>the level passes before a write would make it %1, as the level below it is higher; a profile must be in order</source>
        <translation>写入前的档位整理会把它改为 %1，因为低一档的值更高；配置文件中的档位必须已按顺序排列</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1：%2</translation>
    </message>
    <message>
        <source>line %1: %2</source>
        <translation>第 %1 行：%2</translation>
    </message>
</context>
<context>
    <name>PortOpenFailure</name>
    <message>
        <source>No serial device is present: plug the adapter in, then choose its port.</source>
        <translation>没有串口设备：请插入适配器，然后选择它的串口。</translation>
    </message>
    <message>
        <source>Serial devices present: %1.</source>
        <translation>现有的串口设备：%1。</translation>
    </message>
    <message>
        <source>Permission denied: %1 is yours, but its permissions do not let you read and write it.</source>
        <translation>权限不足：%1 属于您，但其权限不允许您读写。</translation>
    </message>
    <message>
        <source>Give yourself access with &quot;chmod u+rw %1&quot;.</source>
        <translation>请用 &quot;chmod u+rw %1&quot; 给自己访问权限。</translation>
    </message>
    <message>
        <source>Permission denied: %1 belongs to user &quot;%2&quot; and group &quot;%3&quot;.</source>
        <translation>权限不足：%1 属于用户 “%2” 和组 “%3”。</translation>
    </message>
    <message>
        <source>Permission denied: %1 belongs to user &quot;%2&quot;, and only that user may use it (group &quot;%3&quot; may not).</source>
        <translation>权限不足：%1 属于用户 “%2”，只有该用户可以使用（组 “%3” 不可以）。</translation>
    </message>
    <message>
        <source>Serial adapters belong to group &quot;dialout&quot;; this device is not one of them. Choose the adapter&apos;s device (ls -l /dev/serial/by-id/), or ask the administrator for access.</source>
        <translation>串口适配器属于组 “dialout”；此设备不是串口适配器。请选择适配器的设备（ls -l /dev/serial/by-id/），或向管理员申请访问权限。</translation>
    </message>
    <message>
        <source>Permission denied: %1 belongs to group &quot;%2&quot;, but the system refuses access.</source>
        <translation>权限不足：%1 属于组 “%2”，但系统拒绝访问。</translation>
    </message>
    <message>
        <source>Ask the administrator for access.</source>
        <translation>请向管理员申请访问权限。</translation>
    </message>
    <message>
        <source>Permission denied: %1 belongs to group &quot;%2&quot;; you were added to the group after you logged in.</source>
        <translation>权限不足：%1 属于组 “%2”；您是在登录之后才加入该组的。</translation>
    </message>
    <message>
        <source>Log out and log in again.</source>
        <translation>请注销后重新登录。</translation>
    </message>
    <message>
        <source>Permission denied: %1 belongs to group &quot;%2&quot;, and you are not a member of it.</source>
        <translation>权限不足：%1 属于组 “%2”，而您不是该组成员。</translation>
    </message>
    <message>
        <source>Serial adapters belong to group &quot;dialout&quot;: add yourself with &quot;sudo usermod -aG %1 $USER&quot;, then log out and log in again.</source>
        <translation>串口适配器属于组 “dialout”：请用 &quot;sudo usermod -aG %1 $USER&quot; 把自己加入该组，然后注销并重新登录。</translation>
    </message>
    <message>
        <source>Serial adapters belong to group &quot;dialout&quot;; for this device, add yourself with &quot;sudo usermod -aG %1 $USER&quot;, then log out and log in again.</source>
        <translation>串口适配器属于组 “dialout”；对此设备，请用 &quot;sudo usermod -aG %1 $USER&quot; 把自己加入该组，然后注销并重新登录。</translation>
    </message>
    <message>
        <source>This port number names no device.</source>
        <translation>此串口号没有对应的设备。</translation>
    </message>
    <message>
        <source>There is no device %1.</source>
        <translation>设备 %1 不存在。</translation>
    </message>
    <message>
        <source>%1 is not a serial device.</source>
        <translation>%1 不是串口设备。</translation>
    </message>
    <message>
        <source>Choose a serial port (ls -l /dev/serial/by-id/ names the adapters).</source>
        <translation>请选择一个串口（ls -l /dev/serial/by-id/ 列出适配器）。</translation>
    </message>
    <message>
        <source>%1 is in use by another program.</source>
        <translation>%1 正被其他程序使用。</translation>
    </message>
    <message>
        <source>Close the other program (another eBikeSet, a terminal program, ModemManager), then open the port again.</source>
        <translation>请关闭其他程序（另一个 eBikeSet、终端程序、ModemManager），然后重新打开串口。</translation>
    </message>
    <message>
        <source>%1 cannot be opened: %2.</source>
        <translation>无法打开 %1：%2。</translation>
    </message>
    <message>
        <source>No serial port is present: plug the adapter in.</source>
        <translation>没有串口：请插入适配器。</translation>
    </message>
    <message>
        <source>Serial ports present: %1.</source>
        <translation>现有的串口：%1。</translation>
    </message>
    <message>
        <source>Close the other program, then open the port again.</source>
        <translation>请关闭其他程序，然后重新打开串口。</translation>
    </message>
</context>
<context>
    <name>ReadOnlyField</name>
    <message>
        <source>empty</source>
        <translation>空</translation>
    </message>
</context>
<context>
    <name>SettingsSheet</name>
    <message>
        <source>inch</source>
        <translation>英寸</translation>
    </message>
    <message>
        <source>degrees</source>
        <translation>度</translation>
    </message>
    <message>
        <source>Settings sheet</source>
        <translation>设置单</translation>
    </message>
    <message>
        <source>Date: %1</source>
        <translation>日期：%1</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Assist levels</source>
        <translation>助力档位</translation>
    </message>
    <message>
        <source>Level</source>
        <translation>档位</translation>
    </message>
    <message>
        <source>Changed today</source>
        <translation>今日更改</translation>
    </message>
    <message>
        <source>Written at %1</source>
        <translation>写入时间：%1</translation>
    </message>
    <message>
        <source>The write changed no setting: the controller already held these values.</source>
        <translation>此次写入未更改任何设置：控制器已是这些值。</translation>
    </message>
    <message>
        <source>Technician: %1</source>
        <translation>技师：%1</translation>
    </message>
    <message>
        <source>Customer: %1</source>
        <translation>客户：%1</translation>
    </message>
    <message>
        <source>Frame number: %1</source>
        <translation>车架号：%1</translation>
    </message>
</context>
<context>
    <name>StatusLine</name>
    <message numerus="yes">
        <source>%n fields changed</source>
        <translation>
            <numerusform>%n 个字段已更改</numerusform>
        </translation>
    </message>
    <message>
        <source>Port</source>
        <translation>串口</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>状态</translation>
    </message>
    <message>
        <source>Read progress</source>
        <translation>读取进度</translation>
    </message>
    <message>
        <source>Changes</source>
        <translation>更改</translation>
    </message>
    <message>
        <source>%v of %1</source>
        <translation>%v / %1</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <translation>%1，%2</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Open Port</source>
        <translation>打开串口</translation>
    </message>
    <message>
        <source>Close Port</source>
        <translation>关闭串口</translation>
    </message>
    <message>
        <source>Read All</source>
        <translation>读</translation>
    </message>
    <message>
        <source>Write All</source>
        <translation>写</translation>
    </message>
    <message>
        <source>Compare with file...</source>
        <translation>与文件比较...</translation>
    </message>
    <message>
        <source>Backups...</source>
        <translation>备份列表...</translation>
    </message>
    <message>
        <source>Verify after Write All</source>
        <translation>“写”后校验</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>Settings guide</source>
        <translation>设置指南</translation>
    </message>
    <message>
        <source>Open backup folder</source>
        <translation>打开备份文件夹</translation>
    </message>
    <message>
        <source>About eBikeSet</source>
        <translation>关于 eBikeSet</translation>
    </message>
    <message>
        <source>Port closed</source>
        <translation>串口已关闭</translation>
    </message>
    <message>
        <source>All settings read; no automatic copy, as they were read already</source>
        <translation>已读取所有设置；因设置已读取过，未保存自动备份</translation>
    </message>
    <message>
        <source>Automatic copy: %1</source>
        <translation>自动备份：%1</translation>
    </message>
    <message>
        <source>Nothing was written: the controller&apos;s settings could not be kept before the write.
%1</source>
        <translation>未写入任何内容：写入前未能备份控制器当前的设置。
%1</translation>
    </message>
    <message>
        <source>Writing...</source>
        <translation>正在写入...</translation>
    </message>
    <message>
        <source>Reading back what was written...</source>
        <translation>正在读回写入的设置...</translation>
    </message>
    <message>
        <source>%1 (not recorded in the write history: %2)</source>
        <translation>%1（未记录到写入历史：%2）</translation>
    </message>
    <message>
        <source>%1: &apos;%2&apos; is not a number</source>
        <translation>%1：“%2”不是数字</translation>
    </message>
    <message>
        <source>open</source>
        <translation>已打开</translation>
    </message>
    <message>
        <source>could not be opened</source>
        <translation>无法打开</translation>
    </message>
    <message>
        <source>closed: the debugger was removed</source>
        <translation>已关闭：调试器已拔出</translation>
    </message>
    <message>
        <source>closed</source>
        <translation>已关闭</translation>
    </message>
    <message>
        <source>no device</source>
        <translation>无设备</translation>
    </message>
    <message>
        <source>No file manager could open the backup folder %1</source>
        <translation>没有文件管理器能打开备份文件夹 %1</translation>
    </message>
    <message>
        <source>eBikeSet %1
Reads, changes and writes the settings of an electric bicycle&apos;s motor controller through a serial debugger.

Built with Qt %2, running on Qt %3.
eBikeSet is free software under the GNU General Public License, version 3 or (at your option) any later version (GPL-3.0-or-later); it comes with no warranty. Qt is used under the GNU LGPL version 3.

Port and language settings: %4
Automatic copies of every read: %5</source>
        <translation>eBikeSet %1
通过串口调试器读取、修改并写入电动自行车电机控制器的设置。

用 Qt %2 构建，运行于 Qt %3。
eBikeSet 是自由软件，依据 GNU 通用公共许可证第 3 版或（由您选择）任何更高版本（GPL-3.0-or-later）发布；不提供任何担保。Qt 依据 GNU LGPL 第 3 版使用。

串口和语言设置：%4
每次读取的自动备份：%5</translation>
    </message>
    <message>
        <source>Not read: %1</source>
        <translation>未读取：%1</translation>
    </message>
    <message>
        <source>Showing the file %1, not the controller&apos;s settings</source>
        <translation>显示的是文件 %1，而不是控制器的设置</translation>
    </message>
    <message>
        <source>window</source>
        <translation>窗口</translation>
    </message>
    <message>
        <source>Not saved to %1</source>
        <translation>未保存到 %1</translation>
    </message>
    <message>
        <source>Saved to %1</source>
        <translation>已保存到 %1</translation>
    </message>
    <message>
        <source>on</source>
        <translation>亮</translation>
    </message>
    <message>
        <source>off</source>
        <translation>灭</translation>
    </message>
    <message>
        <source>blinking</source>
        <translation>闪烁</translation>
    </message>
    <message>
        <source>The settings last read; the controller is no longer on line.</source>
        <translation>最后读取的设置；控制器已不在线。</translation>
    </message>
    <message>
        <source>The settings of the file %1, not read from a controller.</source>
        <translation>文件 %1 的设置，不是从控制器读取的。</translation>
    </message>
    <message>
        <source>PDF document *.pdf|*.pdf</source>
        <translation>PDF 文档 *.pdf|*.pdf</translation>
    </message>
    <message>
        <source>Settings sheet not saved to %1</source>
        <translation>设置单未保存到 %1</translation>
    </message>
    <message>
        <source>The settings sheet could not be saved to %1: %2</source>
        <translation>设置单无法保存到 %1：%2</translation>
    </message>
    <message>
        <source>the PDF could not be made</source>
        <translation>无法生成 PDF</translation>
    </message>
    <message>
        <source>Settings sheet saved to %1</source>
        <translation>设置单已保存到 %1</translation>
    </message>
    <message>
        <source>Settings sheet saved to %1; it shows the controller&apos;s settings, without the fields changed and not written yet (%2)</source>
        <translation>设置单已保存到 %1；它显示控制器的设置，不含已更改但尚未写入的字段（%2）</translation>
    </message>
    <message>
        <source>No profile can be applied: no controller was read on this link. Read All first, so the profile&apos;s models and hardware versions can be checked.</source>
        <translation>无法应用配置文件：此连接上尚未读取控制器。请先“读”，以便检查配置文件的型号和硬件版本。</translation>
    </message>
    <message>
        <source>The profile %1 is not applied: it is not meant for this controller (%2).</source>
        <translation>配置文件 %1 未应用：它不适用于此控制器（%2）。</translation>
    </message>
    <message>
        <source>Profile %1 put in the fields, changes against the controller: %2; nothing is written until Write All</source>
        <translation>配置文件 %1 已填入字段，相对控制器的更改：%2；在“写”之前不会写入任何内容</translation>
    </message>
    <message>
        <source>The profile %1 is not applied:
%2</source>
        <translation>配置文件 %1 未应用：
%2</translation>
    </message>
    <message>
        <source>No field is changed: a profile holds the fields changed since the last read, load or write.</source>
        <translation>没有字段被更改：配置文件保存自上次读取、载入或写入以来更改的字段。</translation>
    </message>
    <message>
        <source>Profile not saved to %1</source>
        <translation>配置文件未保存到 %1</translation>
    </message>
    <message>
        <source>The profile could not be saved to %1: %2</source>
        <translation>配置文件无法保存到 %1：%2</translation>
    </message>
    <message>
        <source>Profile saved to %1, fields: %2</source>
        <translation>配置文件已保存到 %1，字段：%2</translation>
    </message>
    <message>
        <source>The profile %1 sets the wheel size %2, which is not in the wheel-size list. A wrong wheel size makes the bike&apos;s speed reading, and so its speed limit, wrong. Apply it all the same?</source>
        <translation>配置文件 %1 设置的轮径 %2 不在轮径列表中。轮径错误会使车速读数以及限速出错。仍要应用吗？</translation>
    </message>
    <message>
        <source>Name of the profile:</source>
        <translation>配置文件名称：</translation>
    </message>
    <message>
        <source>Save as profile</source>
        <translation>另存为配置文件</translation>
    </message>
    <message>
        <source>Export settings sheet...</source>
        <translation>导出设置单...</translation>
    </message>
    <message>
        <source>Apply profile...</source>
        <translation>应用配置文件...</translation>
    </message>
    <message>
        <source>Save as profile...</source>
        <translation>另存为配置文件...</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <extracomment>the status bar: a device, the state of the port</extracomment>
        <translation>%1：%2</translation>
    </message>
    <message>
        <source>%1 (%2): %3</source>
        <extracomment>the status bar: a port, its device, the state of the port</extracomment>
        <translation>%1（%2）：%3</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>放弃更改</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message numerus="yes">
        <source>%n fields changed are not written to the controller yet; Discard loses the changes.</source>
        <translation>
            <numerusform>%n 个已更改的字段尚未写入控制器；“放弃更改”会丢失这些更改。</numerusform>
        </translation>
    </message>
    <message>
        <source>Unwritten changes</source>
        <translation>未写入的更改</translation>
    </message>
    <message>
        <source>Nothing was written: the write could not be recorded in the write history %1.
%2</source>
        <translation>未写入任何内容：本次写入无法记录到写入历史 %1。
%2</translation>
    </message>
    <message>
        <source>The commit was sent; waiting for the controller to confirm it...</source>
        <translation>已发送提交命令；正在等待控制器确认...</translation>
    </message>
    <message>
        <source>Read All first: a copy is written back only to the controller it was taken from, so this controller&apos;s serial number must be known.</source>
        <translation>请先“读”：备份只会写回到它所来自的控制器，因此必须知道此控制器的序列号。</translation>
    </message>
    <message>
        <source>The copy %1 cannot be read: %2</source>
        <translation>无法读取备份 %1：%2</translation>
    </message>
    <message>
        <source>The copy %1 was taken from another controller (serial number %2, model %3); this one is serial number %4, model %5. Write it all the same?</source>
        <translation>备份 %1 来自另一个控制器（序列号 %2，型号 %3）；此控制器的序列号为 %4，型号为 %5。仍要写入吗？</translation>
    </message>
    <message>
        <source>profile *.profile|*.profile</source>
        <translation>配置文件 *.profile|*.profile</translation>
    </message>
    <message>
        <source>%1 &apos;%2&apos; on the controller, the profile is for %3</source>
        <translation>控制器的%1为“%2”，配置文件适用于 %3</translation>
    </message>
    <message>
        <source>model</source>
        <translation>型号</translation>
    </message>
    <message>
        <source>hardware version</source>
        <translation>硬件版本</translation>
    </message>
    <message>
        <source>; </source>
        <translation>；</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>帮助(&amp;H)</translation>
    </message>
    <message>
        <source>Settings sheet</source>
        <translation>设置单</translation>
    </message>
    <message>
        <source>Shop:</source>
        <translation>店铺：</translation>
    </message>
    <message>
        <source>Technician:</source>
        <translation>技师：</translation>
    </message>
    <message>
        <source>Customer:</source>
        <translation>客户：</translation>
    </message>
    <message>
        <source>Frame number:</source>
        <translation>车架号：</translation>
    </message>
    <message>
        <source>%1 as the controller has it</source>
        <translation>%1 与控制器中的相同</translation>
    </message>
    <message>
        <source>%1 changed, not written yet</source>
        <translation>%1 已更改，尚未写入</translation>
    </message>
</context>
<context>
    <name>WriteReport</name>
    <message>
        <source>model %1, serial number %2, hardware %3, software %4</source>
        <translation>型号 %1，序列号 %2，硬件版本 %3，软件版本 %4</translation>
    </message>
    <message>
        <source>Controller: %1</source>
        <translation>控制器：%1</translation>
    </message>
    <message>
        <source>This controller&apos;s settings are not known: nothing was read from it since the port was opened or the link last dropped, so what will change on it cannot be listed.</source>
        <translation>此控制器的设置未知：自打开串口或上次连接中断以来没有从它读取过设置，因此无法列出它将更改的设置。</translation>
    </message>
    <message>
        <source>The window shows the file %1, not the settings read from this controller.</source>
        <translation>窗口显示的是文件 %1，而不是从此控制器读取的设置。</translation>
    </message>
    <message>
        <source>No setting changes.</source>
        <translation>没有设置更改。</translation>
    </message>
    <message>
        <source>Write All stopped at %1: %2; %3; the commit was not sent. The controller&apos;s settings are not known until the next Read All.</source>
        <translation>“写”在 %1 中止：%2；%3；未发送提交命令。在下次“读”之前，控制器的设置未知。</translation>
    </message>
    <message>
        <source>nothing was sent</source>
        <translation>未发送任何内容</translation>
    </message>
    <message>
        <source>sent: %1</source>
        <translation>已发送：%1</translation>
    </message>
    <message numerus="yes">
        <source>%n blocks written and committed at %1</source>
        <translation>
            <numerusform>%n 个数据块已在 %1 写入并提交</numerusform>
        </translation>
    </message>
    <message>
        <source>Verified</source>
        <translation>校验通过</translation>
    </message>
    <message>
        <source>Verification failed</source>
        <translation>校验失败</translation>
    </message>
    <message>
        <source>%1, not verified: %2</source>
        <translation>%1，未校验：%2</translation>
    </message>
    <message>
        <source>%1: written %2, read back %3</source>
        <translation>%1：写入 %2，读回 %3</translation>
    </message>
    <message>
        <source>bytes no field shows</source>
        <translation>未显示在任何字段中的字节</translation>
    </message>
    <message>
        <source>The controller holds other values than were written:
</source>
        <translation>控制器中的值与写入的不同：
</translation>
    </message>
    <message numerus="yes">
        <source>%n blocks and the commit sent at %1; the controller did not confirm it: %2</source>
        <translation>
            <numerusform>%n 个数据块和提交命令已在 %1 发送；控制器未确认：%2</numerusform>
        </translation>
    </message>
    <message>
        <source>The controller confirmed the commit, but the read-back did not come, so whether it took the settings is not known: %1</source>
        <translation>控制器已确认提交，但未收到读回的设置，因此不知道它是否已采用这些设置：%1</translation>
    </message>
    <message>
        <source>The commit was sent; the controller did not confirm it, so whether it took the settings is not known: %1</source>
        <translation>已发送提交命令，但控制器未确认，因此不知道它是否已采用这些设置：%1</translation>
    </message>
</context>
<context>
    <name>portconfig::TF_UartSet</name>
    <message>
        <source>%1 does not exist. Plug the adapter in, or type its path as ls -l /dev/serial/by-id/ shows it.</source>
        <translation>%1 不存在。请插入适配器，或按 ls -l /dev/serial/by-id/ 显示的路径输入。</translation>
    </message>
    <message>
        <source>%1 (not present)</source>
        <translation>%1（不存在）</translation>
    </message>
    <message>
        <source>no device has this number</source>
        <translation>没有设备使用此编号</translation>
    </message>
    <message>
        <source>kept as %1</source>
        <translation>将记为 %1</translation>
    </message>
</context>
<context>
    <name>ui::BackupsDialog</name>
    <message>
        <source>Backups</source>
        <translation>备份</translation>
    </message>
    <message>
        <source>Serial number contains:</source>
        <translation>序列号包含：</translation>
    </message>
    <message numerus="yes">
        <source>%n copies in %1</source>
        <translation>
            <numerusform>%1 中有 %n 个备份</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>; %n files could not be read</source>
        <translation>
            <numerusform>；%n 个文件无法读取</numerusform>
        </translation>
    </message>
    <message>
        <source> so far; reading the folder</source>
        <translation>（目前）；正在读取文件夹</translation>
    </message>
    <message>
        <source>Write to controller...</source>
        <translation>写入控制器...</translation>
    </message>
</context>
<context>
    <name>ui::BackupsModel</name>
    <message>
        <source>Time</source>
        <translation>时间</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>型号</translation>
    </message>
    <message>
        <source>Serial number</source>
        <translation>序列号</translation>
    </message>
    <message>
        <source>Hardware</source>
        <translation>硬件</translation>
    </message>
    <message>
        <source>Software</source>
        <translation>软件</translation>
    </message>
    <message>
        <source>File</source>
        <translation>文件</translation>
    </message>
</context>
<context>
    <name>ui::DifferencesDialog</name>
    <message>
        <source>Compare with file</source>
        <translation>与文件比较</translation>
    </message>
    <message>
        <source>Setting</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>The settings are equal.</source>
        <translation>设置相同。</translation>
    </message>
    <message numerus="yes">
        <source>%n settings differ.</source>
        <translation>
            <numerusform>%n 项设置不同。</numerusform>
        </translation>
    </message>
    <message>
        <source>Bytes no field shows differ at offsets %1.</source>
        <translation>未显示在任何字段中的字节在偏移 %1 处不同。</translation>
    </message>
</context>
<context>
    <name>ui::SettingsGuideDialog</name>
    <message>
        <source>Settings guide</source>
        <translation>设置指南</translation>
    </message>
</context>
</TS>
