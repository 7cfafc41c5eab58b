#pragma once
#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>
#include <utility>

class QWidget;

namespace platform {

// Every message box, confirmation and file dialog of the program goes through this interface,
// so the window can be driven without anyone clicking.
class Prompts {
  public:
    virtual ~Prompts() = default;

    // Modal box with an OK button and the warning / information icon. A warning's informative
    // text, when given, stands below its message in smaller type.
    virtual void warning(QWidget* owner, const QString& text, const QString& title,
                         const QString& informative = {}) = 0;
    virtual void information(QWidget* owner, const QString& text, const QString& title) = 0;
    // Title "Confirm", Yes and No, Yes by default, No on Escape; `details`, when given, behind
    // the box's details button.
    virtual bool confirm(QWidget* owner, const QString& question, const QString& details = {}) = 0;
    // Filter in the form "description|pattern[|description|pattern...]". Empty result: cancelled.
    // Saving never asks before replacing; opening accepts the name of a missing file; no
    // default suffix is added. The save dialog starts with the proposed path (its folder and
    // name), the open dialog in the given folder; empty: the dialog's own choice.
    virtual QString saveFileName(QWidget* owner, const QString& filter,
                                 const QString& proposed) = 0;
    virtual QString openFileName(QWidget* owner, const QString& filter, const QString& folder) = 0;
    // A question with a button for each text, the first the default; Escape or closing the box
    // answers `cancel`. Gives the index of the button chosen.
    virtual int choose(QWidget* owner, const QString& question, const QString& title,
                       const QStringList& buttons, int cancel) = 0;
    // A line of text to type, starting from `proposed`, with OK and Cancel; nothing: cancelled.
    virtual std::optional<QString> text(QWidget* owner, const QString& label, const QString& title,
                                        const QString& proposed) = 0;
    // A line to fill in for each label, each starting from its value, with OK and Cancel;
    // nothing: cancelled.
    virtual std::optional<QStringList> fields(QWidget* owner, const QString& title,
                                              const QStringList& labels,
                                              const QStringList& values) = 0;
    // The application's standard error box: stop icon, OK, the application's title, the message
    // followed by a full stop.
    virtual void errorBox(QWidget* owner, const QString& message) = 0;

    static QString errorBoxTitle();
    // The title of the English warnings, as the program has always spelled it.
    static QString warringTitle() { return QStringLiteral("Warring"); }
    static QString errorBoxText(const QString& message) { return message + QLatin1Char('.'); }
};

class QtPrompts final : public Prompts {
  public:
    void warning(QWidget* owner, const QString& text, const QString& title,
                 const QString& informative = {}) override;
    void information(QWidget* owner, const QString& text, const QString& title) override;
    bool confirm(QWidget* owner, const QString& question, const QString& details = {}) override;
    QString saveFileName(QWidget* owner, const QString& filter, const QString& proposed) override;
    QString openFileName(QWidget* owner, const QString& filter, const QString& folder) override;
    int choose(QWidget* owner, const QString& question, const QString& title,
               const QStringList& buttons, int cancel) override;
    std::optional<QString> text(QWidget* owner, const QString& label, const QString& title,
                                const QString& proposed) override;
    std::optional<QStringList> fields(QWidget* owner, const QString& title,
                                      const QStringList& labels,
                                      const QStringList& values) override;
    void errorBox(QWidget* owner, const QString& message) override;
};

// Runs a handler; an exception it throws ends the handler and shows the standard error box,
// and the program goes on.
template <class F> void RunGuarded(Prompts& prompts, QWidget* owner, F&& handler) {
    try {
        std::forward<F>(handler)();
    } catch (const std::exception& e) {
        prompts.errorBox(owner, QString::fromUtf8(e.what()));
    }
}

} // namespace platform
