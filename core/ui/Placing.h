#pragma once

class QWidget;

namespace modFunctions {

// Puts moved to the right of anchor: same top, left at anchor's right edge
// plus gap (pixels).
void PlaceRightOf(const QWidget *anchor, QWidget *moved, int gap);

}
