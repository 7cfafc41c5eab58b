<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>BackupsDialog</name>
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
</context>
<context>
    <name>BackupsModel</name>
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
    <name>DifferencesDialog</name>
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
        <translation>权限不足：%1 属于用户 &quot;%2&quot; 和组 &quot;%3&quot;。</translation>
    </message>
    <message>
        <source>Permission denied: %1 belongs to user &quot;%2&quot;, and only that user may use it (group &quot;%3&quot; may not).</source>
        <translation>权限不足：%1 属于用户 &quot;%2&quot;，只有该用户可以使用（组 &quot;%3&quot; 不可以）。</translation>
    </message>
    <message>
        <source>Serial adapters belong to group &quot;dialout&quot;; this device is not one of them. Choose the adapter&apos;s device (ls -l /dev/serial/by-id/), or ask the administrator for access.</source>
        <translation>串口适配器属于组 &quot;dialout&quot;；此设备不是串口适配器。请选择适配器的设备（ls -l /dev/serial/by-id/），或请管理员给予访问权限。</translation>
    </message>
    <message>
        <source>Permission denied: %1 belongs to group &quot;%2&quot;, but the system refuses access.</source>
        <translation>权限不足：%1 属于组 &quot;%2&quot;，但系统拒绝访问。</translation>
    </message>
    <message>
        <source>Ask the administrator for access.</source>
        <translation>请管理员给予访问权限。</translation>
    </message>
    <message>
        <source>Permission denied: %1 belongs to group &quot;%2&quot;; you were added to the group after you logged in.</source>
        <translation>权限不足：%1 属于组 &quot;%2&quot;；您是在登录之后才加入该组的。</translation>
    </message>
    <message>
        <source>Log out and log in again.</source>
        <translation>请注销后重新登录。</translation>
    </message>
    <message>
        <source>Permission denied: %1 belongs to group &quot;%2&quot;, and you are not a member of it.</source>
        <translation>权限不足：%1 属于组 &quot;%2&quot;，而您不是该组成员。</translation>
    </message>
    <message>
        <source>Serial adapters belong to group &quot;dialout&quot;: add yourself with &quot;sudo usermod -aG %1 $USER&quot;, then log out and log in again.</source>
        <translation>串口适配器属于组 &quot;dialout&quot;：请用 &quot;sudo usermod -aG %1 $USER&quot; 把自己加入该组，然后注销并重新登录。</translation>
    </message>
    <message>
        <source>Serial adapters belong to group &quot;dialout&quot;; for this device, add yourself with &quot;sudo usermod -aG %1 $USER&quot;, then log out and log in again.</source>
        <translation>串口适配器属于组 &quot;dialout&quot;；对此设备，请用 &quot;sudo usermod -aG %1 $USER&quot; 把自己加入该组，然后注销并重新登录。</translation>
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
        <translation>已校验</translation>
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
        <source>The settings were sent and committed, but whether the controller took them is not known: %1</source>
        <translation>设置已发送并提交，但不知道控制器是否接受了它们：%1</translation>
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
</context>
<context>
    <name>portconfig::TF_UartSet</name>
    <message>
        <source>%1 does not exist. Plug the adapter in, or type its path as ls -l /dev/serial/by-id/ shows it.</source>
        <translation>%1 不存在。请插入适配器，或按 ls -l /dev/serial/by-id/ 显示的路径输入。</translation>
    </message>
    <message>
        <source>kept as COM%1</source>
        <translation>保存为 COM%1</translation>
    </message>
    <message>
        <source>%1 (not present)</source>
        <translation>%1（不存在）</translation>
    </message>
    <message>
        <source>no device has this number</source>
        <translation>没有设备使用此编号</translation>
    </message>
</context>
</TS>
