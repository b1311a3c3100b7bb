#pragma once

#include <QPoint>
#include <QRect>
#include <optional>

// Where the arrow keys put the cut frame. Moves and size changes stop at the edges of the
// preview; a frame that already reaches beyond an edge is not pushed further out.
namespace FrameKeys {

// The step of an arrow key: one pixel, ten with Ctrl; nothing for other keys.
std::optional<QPoint> ArrowStep(int key, bool ctrl);

// The frame made by the first key when there is none: half the preview, in its middle.
// With a ratio (width over height), the largest frame of that ratio within that half.
QRect NewFrame(const QRect& preview, std::optional<double> ratio = {});

// The frame moved by step.
QRect Moved(const QRect& frame, QPoint step, const QRect& preview);

// The frame with its right and bottom edges moved by step; it never gets smaller than
// the smallest frame with a pixel inside its outline. With a ratio, the edge that step
// moves sets the size and the other edge follows to keep width over height; growth stops
// where either edge would pass the preview's.
QRect Resized(const QRect& frame, QPoint step, const QRect& preview,
              std::optional<double> ratio = {});

} // namespace FrameKeys
