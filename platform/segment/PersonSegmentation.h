#pragma once

#include <QImage>
#include <QString>
#include <functional>

// The person in a picture, told from what stands behind: a segmentation network run by
// OpenCV in the on-demand module lanye-segment (SegmentModule.h), so that OpenCV costs
// nothing until a photo background is used.
namespace PersonSegmentation {

struct TMask {
    // The picture's size, Format_Grayscale8: 255 the person, 0 the background, soft in
    // between at the edges. Null when there is none.
    QImage Alpha;
    // Why there is no mask: which file is missing and where it was looked for, or what failed.
    QString Error;
};

// Whether the module and the model are where the program looks for them, without opening
// either; why says which is missing and where it was looked for.
bool Available(QString* why = nullptr);
// Opens the module and reads the model on a worker thread, once a process; returns at once.
void Prepare();
// The person in picture. Blocks, opening the module and reading the model first when that
// is not done yet: call it off the GUI thread. Safe from any thread.
TMask PersonMask(const QImage& picture);
// Test seam: when set, PersonMask calls it instead of the module, and Available is true.
void SetSegmentationSeam(std::function<TMask(const QImage&)> seam);

} // namespace PersonSegmentation
