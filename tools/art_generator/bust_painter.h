#pragma once

#include <QColor>
#include <QPointF>

namespace talevar::art {

class ArtCanvas;

// What sits on the head and shoulders of a painted bust.
enum class Headwear { None, Hood, DeepHood, Helm, Circlet };
enum class Hair { None, TiedBack, Cropped, Long, Braids, Bald };
enum class Extra { None, Goggles, Rope, Harness, Pauldrons, Sigil, OpenHandPendant, Apron, Quill };

struct BustStyle {
    Headwear headwear = Headwear::None;
    Hair hair = Hair::None;
    bool beard = false;
    bool longBeard = false;
    bool broad = false; // dwarf build: wider face and shoulders
    Extra extras[3] = {Extra::None, Extra::None, Extra::None};
    QColor skin = QColor(150, 112, 88);
    QColor hairColor = QColor(40, 30, 26);
    QColor cloth = QColor(40, 44, 58);
    QColor key = QColor(246, 212, 124); // warm light from the lit side
    double keySide = 1.0;               // +1 light from the right, -1 from the left
    QColor rim = QColor(160, 210, 222); // cool edge light on the other side
    bool faceHidden = false;            // the hood's shadow swallows the face
};

// Paints a head-and-shoulders figure: `chin` is the point under the chin, `head` the height of
// the head in pixels. Shoulders run off the bottom of the picture when there is room.
void paintBust(ArtCanvas& c, QPointF chin, double head, const BustStyle& style);

// The same bust as a ghost: translucent, pale and glowing, laid over what is already painted.
void paintGhostBust(ArtCanvas& c, QPointF chin, double head, const BustStyle& style);

} // namespace talevar::art
