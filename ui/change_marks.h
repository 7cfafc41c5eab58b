#pragma once
#include "settings/settings_image.h"

#include <array>

#include <QHash>
#include <QPalette>

class QWidget;

namespace ui {

// The mark on every field whose value differs from the settings image: a Write All would change
// it. A marked field keeps its designed look to return to.
class ChangeMarks {
  public:
    // Marks the fields of `form` against `image` (only blocks that hold read or loaded bytes
    // count) and returns how many differ.
    int update(QWidget& form, const settings::SettingsImage& image,
               const std::array<bool, settings::ParameterBlocks.size()>& blockFilled);

    bool marked(QWidget* field) const { return m_designedLook.contains(field); }

  private:
    QHash<QWidget*, QPalette> m_designedLook;
};

} // namespace ui
