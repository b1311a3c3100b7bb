#!/usr/bin/env python3
"""Writes the small ONNX networks that the segmentation module must refuse (tests/data).

    /usr/bin/python3 scripts/make-unfit-networks.py [FOLDER]

Each is a network the module could read and run, but not the one it was made for (input
`input_1` of 1 x 3 x 144 x 256, output `segment_back` of 1 x 1 x 144 x 256): a probability
of another shape or layout, the picture itself, or a network made for another input size.
They compute next to nothing, so that each file stays a few hundred bytes. FOLDER defaults
to tests/data/unfit-networks. Needs python3-onnx (scripts/deps.sh --for model).
"""

import sys
from pathlib import Path

import numpy as np
from onnx import TensorProto, checker, helper, numpy_helper

INPUT, OUTPUT = "input_1", "segment_back"
HEIGHT, WIDTH = 144, 256


def grey(out_name=OUTPUT):
    """The picture's mean of its channels, squashed to (0, 1), as 1 x 1 x h x w."""
    weights = numpy_helper.from_array(np.full((1, 3, 1, 1), 1 / 3, np.float32), "weights")
    return [helper.make_node("Conv", [INPUT, "weights"], ["mean"], kernel_shape=[1, 1]),
            helper.make_node("Sigmoid", ["mean"], [out_name])], [weights]


def reshaped(to):
    """The grey probability reshaped to another shape, as the output."""
    nodes, weights = grey("probability")
    shape = numpy_helper.from_array(np.array(to, np.int64), "shape")
    return nodes + [helper.make_node("Reshape", ["probability", "shape"], [OUTPUT])], weights + [
        shape]


def network(nodes, weights, input_shape, output_shape, input_name=INPUT, output_name=OUTPUT):
    """A checked model of the nodes, with its input and output declared as given."""
    graph = helper.make_graph(
        nodes, "unfit", [helper.make_tensor_value_info(input_name, TensorProto.FLOAT, input_shape)],
        [helper.make_tensor_value_info(output_name, TensorProto.FLOAT, output_shape)], weights)
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", 14)],
                              producer_name="lanye-camera tests")
    model.ir_version = 8
    checker.check_model(model)
    return model


def renamed(nodes, old, new):
    """The nodes with the tensor named old named new."""
    for node in nodes:
        node.input[:] = [new if name == old else name for name in node.input]
        node.output[:] = [new if name == old else name for name in node.output]
    return nodes


def networks():
    picture = [1, 3, HEIGHT, WIDTH]
    nodes, weights = reshaped([HEIGHT, WIDTH])
    yield "output-2d", network(nodes, weights, picture, [HEIGHT, WIDTH])
    nodes, weights = reshaped([1, HEIGHT, WIDTH])
    yield "output-3d", network(nodes, weights, picture, [1, HEIGHT, WIDTH])
    # Channels last, as TensorFlow lays them out.
    nodes, weights = grey("probability")
    nodes.append(helper.make_node("Transpose", ["probability"], [OUTPUT], perm=[0, 2, 3, 1]))
    yield "output-nhwc", network(nodes, weights, picture, [1, HEIGHT, WIDTH, 1])
    yield "identity", network([helper.make_node("Identity", [INPUT], [OUTPUT])], [], picture,
                              picture)
    square = [1, 3, 256, 256]
    nodes, weights = grey()
    yield "input-256x256", network(nodes, weights, square, [1, 1, 256, 256])
    nodes, weights = grey()
    nodes = renamed(renamed(nodes, INPUT, "image"), OUTPUT, "mask")
    yield "other-names", network(nodes, weights, picture, [1, 1, HEIGHT, WIDTH], "image", "mask")


def main():
    folder = Path(sys.argv[1] if len(sys.argv) > 1 else
                  Path(__file__).resolve().parent.parent / "tests/data/unfit-networks")
    folder.mkdir(parents=True, exist_ok=True)
    for name, model in networks():
        (folder / f"{name}.onnx").write_bytes(model.SerializeToString())


if __name__ == "__main__":
    main()
