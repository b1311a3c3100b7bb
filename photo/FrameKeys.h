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
QRect NewFrame(const QRect& preview);

// The frame moved by step.
QRect Moved(const QRect& frame, QPoint step, const QRect& preview);

// The frame with its right and bottom edges moved by step; it never gets smaller than
// the smallest frame with a pixel inside its outline.
QRect Resized(const QRect& frame, QPoint step, const QRect& preview);

} // namespace FrameKeys
