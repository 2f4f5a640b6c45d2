#pragma once

#include <QStringList>
#include <string_view>

namespace tervane {

// The file dialog filters of a filter text in the program's "Description|*.ext|...|" form,
// as Qt's name filters "Description (*.ext)". Several patterns of one filter are separated
// by ';'; "*.*" matches every file, as it does for the program's filters. A description
// without its pattern is dropped. Shown with QFileDialog::HideNameFilterDetails, a filter
// reads as its description alone.
QStringList NameFiltersFromTable(std::string_view filter);

}  // namespace tervane
