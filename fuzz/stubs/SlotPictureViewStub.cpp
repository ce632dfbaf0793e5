// The fuzz build links SlotDropTarget without the picture view it serves
// (and all the view needs). The target only calls the static
// SlotDropTarget::pictureFile; this is the one member of the view that
// SlotDropTarget's other functions name, and it never runs.
#include "card/SlotPictureView.h"

void SlotPictureView::setDropHighlighted(bool) {}
