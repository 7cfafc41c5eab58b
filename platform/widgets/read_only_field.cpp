/*
 * Gives read-only line edits their own accessible interface and focus behaviour.
 * PresentReadOnlyFields marks the edits with a dynamic property and puts one shared event filter
 * on them; the factory it installs picks its interface by that property alone. So the mark has to
 * be set before an interface is asked for, and one that Qt cached earlier has to be thrown away.
 * The filter works apart from this, swapping keyboard focus events for neutral ones.
 */
#include "platform/widgets/read_only_field.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>

namespace platform {

namespace {

// Belongs on QLineEdit objects only, because the factory casts by this mark without checking the
// type.
const char* const kPlainField = "ebikesetPlainReadOnlyField";

class ReadOnlyFieldAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
    Q_DECLARE_TR_FUNCTIONS(ReadOnlyField)

  public:
    explicit ReadOnlyFieldAccessible(QLineEdit* edit)
        : QAccessibleWidget(edit, QAccessible::EditableText) {}

    QString text(QAccessible::Text t) const override {
        switch (t) {
        case QAccessible::Value:
            return edit()->text();
        case QAccessible::Description: {
            // Where the value would be heard, after the name.
            const QString description = QAccessibleWidget::text(t);
            if (!edit()->text().isEmpty()) {
                return description;
            }
            // With the description "Read from the device", an empty field gives "empty. Read from
            // the device".
            return description.isEmpty() ? tr("empty")
                                         : tr("empty") + QStringLiteral(". ") + description;
        }
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.selectableText = true;
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TextInterface) {
            // The text interface is the second base and lies at another address than `this`, so a
            // void* made without the cast would point at the wrong part.
            return static_cast<QAccessibleTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(t);
    }

    // The whole text is one run without attributes.
    QString attributes(int, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }
    QString text(int startOffset, int endOffset) const override {
        // endOffset is exclusive: text(2, 5) becomes mid(2, 3), and mid() cuts off what lies past
        // the end.
        return edit()->text().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(edit()->text().size()); }
    int cursorPosition() const override { return edit()->cursorPosition(); }
    void setCursorPosition(int position) override { edit()->setCursorPosition(position); }
    int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
        if (selectionIndex == 0 && edit()->hasSelectedText()) {
            *startOffset = edit()->selectionStart();
            *endOffset = edit()->selectionEnd();
        }
    }
    void addSelection(int startOffset, int endOffset) override {
        edit()->setSelection(startOffset, endOffset - startOffset);
    }
    void setSelection(int, int startOffset, int endOffset) override {
        // A line edit holds one selection at most, so the index is dropped and the new range
        // replaces the old.
        addSelection(startOffset, endOffset);
    }
    void removeSelection(int) override { edit()->deselect(); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint& point) const override {
        return edit()->cursorPositionAt(edit()->mapFromGlobal(point));
    }
    void scrollToSubstring(int startIndex, int) override { edit()->setCursorPosition(startIndex); }

  private:
    QLineEdit* edit() const { return static_cast<QLineEdit*>(widget()); }
};

QAccessibleInterface* ReadOnlyFieldFactory(const QString&, QObject* object) {
    if (object != nullptr && object->property(kPlainField).toBool()) {
        return new ReadOnlyFieldAccessible(static_cast<QLineEdit*>(object));
    }
    return nullptr;
}

class PlainFocus : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::FocusIn) {
            return false;
        }
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason &&
            reason != Qt::ShortcutFocusReason) {
            return false;
        }
        // The new event passes through this same filter, but its reason is none of the three
        // above, so it reaches the edit without a loop. Returning true then stops the original,
        // and the edit sees a single focus-in.
        QFocusEvent plain(QEvent::FocusIn, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(watched, &plain);
        return true;
    }
};

} // namespace

void PresentReadOnlyFields(QWidget& root) {
    QAccessible::installFactory(ReadOnlyFieldFactory); // a factory installed again is ignored
    // Owned by root; it holds no state, so one object serves all the edits.
    auto* plainFocus = new PlainFocus(&root);
    for (QLineEdit* edit : root.findChildren<QLineEdit*>()) {
        // An edit made read-only after this call is not covered by it.
        if (!edit->isReadOnly()) {
            continue;
        }
        edit->setProperty(kPlainField, true);
        edit->installEventFilter(plainFocus);
        // Qt's own interface may be made already, where accessibility was on before the form.
        if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(edit);
            made != nullptr && dynamic_cast<ReadOnlyFieldAccessible*>(made) == nullptr) {
            // The next query then goes to the factory, which finds the mark. On a repeated call
            // the interface is already of the right type and stays.
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
        }
    }
}

} // namespace platform
