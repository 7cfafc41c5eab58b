#include "ui/change_marks.h"

#include "settings/fields.h"
#include "ui/codecs.h"

#include <QColor>
#include <QCoreApplication>
#include <QWidget>

namespace ui {

namespace {
const QColor kChanged(255, 236, 150);
} // namespace

int ChangeMarks::update(QWidget& form, const settings::SettingsImage& image,
                        const std::array<bool, settings::ParameterBlocks.size()>& blockFilled) {
    bool wheelUnreadable = false;
    const settings::SettingsImage preview = PreviewWrite(form, image, false, &wheelUnreadable);
    int changed = 0;
    for (const settings::FieldValue& value : WrittenValues()) {
        QWidget* field = FieldWidget(form, value);
        const int block = settings::BlockIndexForObject(value.field->block->objectId);
        const bool differs = block >= 0 && blockFilled[static_cast<std::size_t>(block)] &&
                             ((value.field == &settings::wheelSizeCode && wheelUnreadable) ||
                              settings::Get(preview, *value.field, value.index) !=
                                  settings::Get(image, *value.field, value.index));
        changed += differs;
        const bool marked = m_designedLook.contains(field);
        if (differs && !marked) {
            m_designedLook.insert(field, field->palette());
            QPalette look = field->palette();
            look.setColor(QPalette::Base, kChanged);
            field->setPalette(look);
            field->setAccessibleDescription(
                QCoreApplication::translate("ChangeMarks", "changed, not written yet"));
        } else if (!differs && marked) {
            field->setPalette(m_designedLook.take(field));
            field->setAccessibleDescription(QString());
        }
    }
    return changed;
}

} // namespace ui
