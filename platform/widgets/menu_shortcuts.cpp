/*
 * Supplies accessible objects for menu actions that have a shortcut, through a factory that Qt
 * consults when an object's interface is asked for. The factory declines every other object by
 * returning null, which leaves it to the other factories and to Qt. An item it does take is
 * answered entirely by ShortcutMenuItem, which reads the live menu and action on each call and
 * keeps no copy of their state.
 */
#include "platform/widgets/menu_shortcuts.h"

#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QStyle>
#include <QWindow>

namespace platform {

namespace {

// A menu item as Qt's own, but for its key binding. Qt's is not public, so it is written again.
class ShortcutMenuItem : public QAccessibleInterface, public QAccessibleActionInterface {
  public:
    ShortcutMenuItem(QMenu* menu, QAction* action) : m_menu(menu), m_action(action) {}

    // Both pointers go null when their object is deleted, so an item that a screen reader still
    // holds turns invalid instead of dangling.
    bool isValid() const override { return m_menu != nullptr && m_action != nullptr; }
    QObject* object() const override { return m_action; }
    QWindow* window() const override {
        return m_menu != nullptr ? m_menu->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(m_menu);
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        switch (t) {
        case QAccessible::Name: // without the access key's mark; "&&" is a "&"
        {
            // Each "&" gives way to the character after it: "&Open" becomes "Open", and "Save &&
            // Exit" becomes "Save & Exit".
            static const QRegularExpression kAccessKey(QStringLiteral("&(.)"));
            return QString(m_action->text()).replace(kAccessKey, QStringLiteral("\\1"));
        }
        case QAccessible::Accelerator:
            return shortcut();
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        // actionGeometry() is relative to the menu, so the menu's global origin is added to get
        // screen coordinates.
        return m_menu->actionGeometry(m_action).translated(m_menu->mapToGlobal(QPoint(0, 0)));
    }
    QAccessible::Role role() const override {
        return m_action->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.invisible = !m_menu->isVisible() || !m_action->isVisible();
        s.focused = m_menu->activeAction() == m_action;
        s.hotTracked = m_menu->style()->styleHint(QStyle::SH_Menu_MouseTracking, nullptr, m_menu);
        // A separator counts as disabled whatever its action says, as there is nothing to trigger.
        s.disabled = m_action->isSeparator() || !m_action->isEnabled();
        s.checked = m_action->isChecked();
        s.checkable = m_action->isCheckable();
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        // The action interface is reached only through this cast; null says that other interfaces
        // are not offered.
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                 : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        // An unknown action name or a disabled item is passed over silently.
        if (name == pressAction() && m_action->isEnabled()) {
            m_action->trigger();
        }
    }
    // No mnemonic, no path, the shortcut.
    QStringList keyBindingsForAction(const QString&) const override {
        return {QString(), QString(), shortcut()};
    }

  private:
    QString shortcut() const { return m_action->shortcut().toString(QKeySequence::NativeText); }

    QPointer<QMenu> m_menu;
    QPointer<QAction> m_action;
};

QAccessibleInterface* ShortcutMenuItemFactory(const QString&, QObject* object) {
    auto* action = qobject_cast<QAction*>(object);
    // An action that opens a submenu is declined too, since this class reports no children and
    // would hide the submenu.
    if (action == nullptr || action->shortcut().isEmpty() || action->menu() != nullptr) {
        return nullptr;
    }
    // The first menu holding the action becomes the parent; an action found only in toolbars or
    // windows is declined.
    for (QObject* holder : action->associatedObjects()) {
        if (auto* menu = qobject_cast<QMenu*>(holder)) {
            return new ShortcutMenuItem(menu, action);
        }
    }
    return nullptr;
}

} // namespace

void SpeakMenuShortcuts() {
    QAccessible::installFactory(ShortcutMenuItemFactory); // a factory installed again is ignored
}

} // namespace platform
