#pragma once
// The DevExpress style repository of a data module: named cell styles and the grid style sheets
// that group them for table views and banded table views.
#include "platform/ui/Types.h"

#include <string>
#include <vector>

namespace ui {

struct GridStyle {
    std::string name;
    ui::Font font;
    ui::Color color = clDefault;
};

struct GridStyleSheet {
    std::string name;
    std::string caption;
    bool banded = false; // for banded table views, else for table views
};

struct StyleRepository {
    std::string name;
    std::vector<GridStyle> styles;
    std::vector<GridStyleSheet> styleSheets;
};

} // namespace ui
