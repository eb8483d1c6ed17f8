#include "platform/ui/Ownership.h"

#include <QVariant>
#include <QWidget>

namespace ui::detail {

namespace {
// One per copy of the layer: its address tells the copies apart.
const char markOfThisCopy = 0;
constexpr const char* kProperty = "_ui_layer_copy";

quintptr mark() {
    return reinterpret_cast<quintptr>(&markOfThisCopy);
}
} // namespace

void markOwn(QWidget* widget) {
    widget->setProperty(kProperty, QVariant::fromValue(mark()));
}

bool isOwn(const QWidget* widget) {
    return widget && widget->property(kProperty).value<quintptr>() == mark();
}

} // namespace ui::detail
