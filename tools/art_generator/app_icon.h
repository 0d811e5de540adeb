#pragma once

class QPainter;

namespace talevar::art {

// The application icon: a gold twenty-sided die glowing on a night-navy tile. Drawn as
// vectors into a square of `size` pixels, with strokes that stay at least a pixel wide, so
// every size from 16 up is painted rather than scaled. Works on any painter, including an SVG
// generator (no blur or image effects).
void paintAppIcon(QPainter& p, double size);

} // namespace talevar::art
