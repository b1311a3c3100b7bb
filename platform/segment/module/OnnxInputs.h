#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// The shape an ONNX file declares for one of its graph's inputs, read from the file's own
// bytes: OpenCV's importer keeps no declared shape where the program could ask for it.
// Each dimension is its size, or 0 where the file leaves it open (a name, or nothing).
// None when the file names no such input or its bytes are not a model.
std::optional<std::vector<std::int64_t>> DeclaredInputShape(std::string_view model,
                                                            std::string_view input);
