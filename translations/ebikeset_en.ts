<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>StatusLine</name>
    <message numerus="yes">
        <source>%n fields changed</source>
        <translation>
            <numerusform>%n field changed</numerusform>
            <numerusform>%n fields changed</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message numerus="yes">
        <source>%n fields changed are not written to the controller yet; Discard loses the changes.</source>
        <translation>
            <numerusform>%n field changed is not written to the controller yet; Discard loses the change.</numerusform>
            <numerusform>%n fields changed are not written to the controller yet; Discard loses the changes.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>WriteReport</name>
    <message numerus="yes">
        <source>%n blocks written and committed at %1</source>
        <translation>
            <numerusform>%n block written and committed at %1</numerusform>
            <numerusform>%n blocks written and committed at %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n blocks and the commit sent at %1; the controller did not confirm it: %2</source>
        <translation>
            <numerusform>%n block and the commit sent at %1; the controller did not confirm it: %2</numerusform>
            <numerusform>%n blocks and the commit sent at %1; the controller did not confirm it: %2</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ui::BackupsDialog</name>
    <message numerus="yes">
        <source>%n copies in %1</source>
        <translation>
            <numerusform>%n copy in %1</numerusform>
            <numerusform>%n copies in %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>; %n files could not be read</source>
        <translation>
            <numerusform>; %n file could not be read</numerusform>
            <numerusform>; %n files could not be read</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ui::DifferencesDialog</name>
    <message numerus="yes">
        <source>%n settings differ.</source>
        <translation>
            <numerusform>%n setting differs.</numerusform>
            <numerusform>%n settings differ.</numerusform>
        </translation>
    </message>
</context>
</TS>
