/*
 * Walks the protocol buffer bytes of an ONNX model down to the dimensions declared for one named
 * graph input. TFields steps through the fields of a single message, and each nested message is
 * opened with a new TFields over its bytes. Everything handed along is a view into the caller's
 * buffer, so that buffer must stay alive and unchanged during the walk; only the resulting sizes
 * are copied out.
 */
#include "OnnxInputs.h"

namespace {

// The field numbers of onnx.proto that lead from a model to its inputs' dimensions.
constexpr int ModelGraph = 7;
constexpr int GraphInput = 11;
constexpr int ValueInfoName = 1;
constexpr int ValueInfoType = 2;
constexpr int TypeTensor = 1;
constexpr int TensorShape = 2;
constexpr int ShapeDimension = 1;
constexpr int DimensionValue = 1;

enum TWireType { Varint = 0, Fixed64 = 1, Bytes = 2, Fixed32 = 5 };

// A protocol buffer message's fields, one after another.
class TFields {
public:
    explicit TFields(std::string_view message) : FRest(message) {}

    // Steps to the next field; false at the end, and for bytes that are no message.
    bool Next() {
        std::uint64_t key = 0;
        if (FRest.empty() || !ReadVarint(key))
            return false;
        // The key holds the field number above three bits of wire type: 0x3a is 58, so number 7
        // and type 2, Bytes.
        FNumber = int(key >> 3);
        FType = int(key & 7);
        switch (FType) {
        case Varint:
            return ReadVarint(FValue);
        case Fixed64:
            return Skip(8);
        case Fixed32:
            return Skip(4);
        case Bytes: {
            std::uint64_t length = 0;
            // Compared in 64 bits before the cast to size_t, so an oversized length ends the walk
            // instead of being cut to a smaller one.
            if (!ReadVarint(length) || length > FRest.size())
                return false;
            FBytes = FRest.substr(0, size_t(length));
            return Skip(size_t(length));
        }
        default:
            return false;
        }
    }

    bool Is(int number, TWireType type) const { return FNumber == number && FType == type; }
    std::uint64_t Value() const { return FValue; }
    // Keeps the last Bytes field's content when the walk moves on to another type, so ask Is()
    // first.
    std::string_view BytesValue() const { return FBytes; }

private:
    std::string_view FRest;
    int FNumber = 0;
    int FType = 0;
    std::uint64_t FValue = 0;
    std::string_view FBytes;

    bool ReadVarint(std::uint64_t& value) {
        value = 0;
        // Seven bits a byte, lowest group first, up to a byte with its top bit clear: 0xac 0x02
        // gives 44 + (2 << 7) = 300. Fails after ten bytes or when the bytes run out.
        for (int shift = 0; shift < 64 && !FRest.empty(); shift += 7) {
            const auto byte = static_cast<unsigned char>(FRest.front());
            FRest.remove_prefix(1);
            value |= std::uint64_t(byte & 0x7f) << shift;
            if (!(byte & 0x80))
                return true;
        }
        return false;
    }

    bool Skip(size_t count) {
        if (count > FRest.size())
            return false;
        FRest.remove_prefix(count);
        return true;
    }
};

// The first field of that number holding bytes: a message or a string.
std::optional<std::string_view> Field(std::string_view message, int number) {
    TFields fields(message);
    while (fields.Next())
        if (fields.Is(number, Bytes))
            return fields.BytesValue();
    return std::nullopt;
}

std::vector<std::int64_t> Dimensions(std::string_view valueInfo) {
    std::vector<std::int64_t> dimensions;
    // A link missing on the way to the shape gives an empty list, just as a shape without
    // dimensions does.
    const auto type = Field(valueInfo, ValueInfoType);
    const auto tensor = type ? Field(*type, TypeTensor) : std::nullopt;
    const auto shape = tensor ? Field(*tensor, TensorShape) : std::nullopt;
    if (!shape)
        return dimensions;
    TFields fields(*shape);
    while (fields.Next()) {
        if (!fields.Is(ShapeDimension, Bytes))
            continue;
        std::int64_t size = 0;
        TFields dimension(fields.BytesValue());
        while (dimension.Next())
            if (dimension.Is(DimensionValue, Varint))
                size = std::int64_t(dimension.Value());
        // Added even when still 0, so later dimensions keep their place.
        dimensions.push_back(size);
    }
    return dimensions;
}

} // namespace

std::optional<std::vector<std::int64_t>> DeclaredInputShape(std::string_view model,
                                                            std::string_view input) {
    const std::optional<std::string_view> graph = Field(model, ModelGraph);
    if (!graph)
        return std::nullopt;
    TFields fields(*graph);
    while (fields.Next()) {
        if (!fields.Is(GraphInput, Bytes))
            continue;
        // An entry without a name yields nullopt, which equals no string.
        if (Field(fields.BytesValue(), ValueInfoName) == input)
            return Dimensions(fields.BytesValue());
    }
    return std::nullopt;
}
