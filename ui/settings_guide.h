#pragma once
#include <QDialog>
#include <QString>

#include <string>
#include <vector>

class QWidget;
class QTextBrowser;

namespace ui {

// What each field of the window means (in English: the guide shows it through the translations),
// for the Help menu's guide and as the hint of fields that have no hint of their own.
struct GuideEntry {
    const char* field;   // object name of the window's field
    const char* caption; // the field's English caption
    const char* meaning;
    const char* unit;  // empty when the value has none
    std::string range; // the values the field takes, or the codes it shows
};

const std::vector<GuideEntry>& SettingsGuide();

// The guide as one HTML table, in the language of the installed translations.
QString SettingsGuideHtml();

// A guide entry's text as a hint, in the language of the installed translations.
QString GuideHint(const GuideEntry& entry);

// Gives every field of the guide under window that has no hint of its own (none, or only the one
// of its group) the guide's text, followed by the group's hint.
void ApplyGuideHints(QWidget& window);

// Help's Settings guide: the guide as a table, following the language switch while it is open.
class SettingsGuideDialog : public QDialog {
    Q_OBJECT

  public:
    explicit SettingsGuideDialog(QWidget* parent = nullptr);

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void retranslate();

    QTextBrowser* m_text = nullptr;
};

} // namespace ui
