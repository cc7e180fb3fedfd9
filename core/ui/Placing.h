#pragma once

class QWidget;

namespace modFunctions {

// Puts moved to the right of anchor: same top, left at anchor's right edge
// plus gap (pixels).
void PlaceRightOf(const QWidget *anchor, QWidget *moved, int gap);

// A window laid out by a Qt layout keeps a designed size (in twips) as its
// least and first size: its layout's own minimum when that is larger (a
// larger font, longer texts), never less than the design.
void KeepDesignedSize(QWidget *window, int widthTwips, int heightTwips);

}
