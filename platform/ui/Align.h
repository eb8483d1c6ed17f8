#pragma once
// The platform's alignment of controls in their parent: top, bottom, left and right controls take
// their strip of the client area in that order, a client-aligned control fills what is left, and a
// control anchored right or bottom keeps its distance to that edge when the parent is resized.
class QWidget;

namespace ui::detail {

// Watches a widget as a child (visibility and size changes move its siblings) and as a parent.
void watchAlignment(QWidget* widget);
// Lays out the aligned children of a parent now.
void realign(QWidget* parent);
// The same for a widget and everything inside it.
void realignTree(QWidget* root);

} // namespace ui::detail
