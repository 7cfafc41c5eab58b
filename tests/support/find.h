#pragma once
// The widgets, actions and layouts of a designed form, reached by their designer names, with
// the classes the forms are made of.
#include "platform/widgets/combo_box.h"
#include "platform/widgets/shape.h"
#include "platform/widgets/spin_edit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QObject>
#include <QPushButton>
#include <QScrollArea>
#include <QString>
#include <QToolButton>

#include <memory>

namespace testsupport {

// The child of `form` named `name` of type T; the test stops when there is none.
template <class T> T* Find(const QObject* form, const char* name) {
    T* child = form->findChild<T*>(QString::fromLatin1(name));
    if (child == nullptr) {
        qFatal("no %s named %s", T::staticMetaObject.className(), name);
    }
    return child;
}

template <class T, class Form> T* Find(const std::unique_ptr<Form>& form, const char* name) {
    return Find<T>(form.get(), name);
}

} // namespace testsupport
