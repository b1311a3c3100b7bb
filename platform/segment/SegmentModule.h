#pragma once

#include <QImage>
#include <QString>

// What the segmentation module exports, resolved by name when the program first needs it.
// Module and program are built together, so the interface may pass Qt types.

// The model file the module runs, relative to the program's data folder (ProgramDataFile).
inline constexpr char SegmentModelFile[] = "models/person-segmentation.onnx";
inline constexpr char SegmentModuleName[] = "lanye-segment";

// Reads the network from modelFile the first time (later calls with the same file reuse it),
// then, unless picture is null, fills mask with the person in picture: the picture's size,
// Format_Grayscale8, 255 the person. False, with error saying why, when the model cannot be
// read or the network fails. Safe from any thread.
using TPersonMaskFunction = bool (*)(const QImage& picture, const QString& modelFile, QImage& mask,
                                     QString& error);
inline constexpr char PersonMaskSymbol[] = "lanye_person_mask";
