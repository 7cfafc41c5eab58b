#pragma once
#include "rules/file_names.h"

#include <QDate>
#include <QString>

namespace ui {

using rules::ProposedFileName;

// Where the file dialogs start: the last folder used while it exists, else the user's documents
// folder, else the home folder.
QString StartFolder(const QString& lastFolder);

} // namespace ui
