// The face's 468 landmarks, by MediaPipe's face mesh network run with OpenCV's dnn on the
// face's crop as MediaPipe makes it, and the head's pose measured from them (HeadPose.h).
#include "HeadPose.h"
#include "SegmentModule.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <exception>
#include <mutex>
#include <opencv2/core.hpp>
#include <opencv2/dnn.hpp>
#include <opencv2/imgproc.hpp>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// The network sees a square crop of this side, RGB scaled to [0, 1]: the detector's box
// squared and enlarged by CropScale about its centre, turned so the eyes are level.
constexpr int CropSide = 192;
constexpr double CropScale = 1.5;
// The first pass sees the face unturned; when its eye line leans more than this, the face is
// looked at again in a crop turned by that lean, as the network was trained on level faces.
constexpr double LevelEnough = 2.0;
// MediaPipe's numbering: the eyes' outer corners, on the picture's left and right.
constexpr int LeftEyeCorner = 33;
constexpr int RightEyeCorner = 263;

// The converted network's tensors (scripts/convert-face-mesh.py).
const char InputName[] = "input_1";
const char PointsName[] = "conv2d_21";
const char PresenceName[] = "conv2d_31";
constexpr int PointValues = 3 * FaceLandmarks::PointCount;

struct TNotTheNetwork : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A cv::dnn::Net is not safe to run from two threads at once. The segmentation network has a
// lock of its own, so a mask and a face mesh may run side by side.
struct TNetwork {
    std::mutex Mutex;
    QString ModelFile;
    cv::dnn::Net Net;
};

TNetwork& Network() {
    // Never destroyed: a worker may still run it when the program ends.
    static TNetwork* const network = new TNetwork;
    return *network;
}

// Runs the network on blob, a 1 x 3 x 192 x 192 picture: its points and its presence logit.
void Forward(cv::dnn::Net& net, const cv::Mat& blob, cv::Mat& points, float& logit) {
    net.setInput(blob, InputName);
    std::vector<cv::Mat> outputs;
    net.forward(outputs, std::vector<cv::String>{PointsName, PresenceName});
    if (outputs.size() != 2 || outputs[0].total() != size_t(PointValues) || outputs[1].total() != 1)
        throw TNotTheNetwork("its outputs are not 468 points and a presence");
    // forward() reuses its output blobs: the caller gets its own copy.
    points = outputs[0].reshape(1, 1).clone();
    logit = outputs[1].ptr<float>()[0];
}

// Reads the model unless it was read from modelFile before, and refuses a network that is not
// the face mesh; the caller holds the lock.
void Load(TNetwork& network, const QString& modelFile) {
    if (!network.Net.empty() && network.ModelFile == modelFile)
        return;
    cv::dnn::Net net = cv::dnn::readNetFromONNX(QFile::encodeName(modelFile).toStdString());
    const std::vector<cv::String> outputs = net.getUnconnectedOutLayersNames();
    for (const char* name : {PointsName, PresenceName})
        if (std::find(outputs.begin(), outputs.end(), name) == outputs.end())
            throw TNotTheNetwork(std::string("it has no output ") + name);
    cv::Mat points;
    float logit = 0;
    try {
        Forward(net, cv::Mat(std::vector<int>{1, 3, CropSide, CropSide}, CV_32F, cv::Scalar(0)),
                points, logit);
    } catch (const cv::Exception& e) {
        throw TNotTheNetwork("it does not take a 192 x 192 RGB input " + std::string(InputName) +
                             ": " + e.msg);
    }
    network.Net = net;
    network.ModelFile = modelFile;
}

// Where the network looks: a square of Side picture pixels about Centre, its x axis along a
// line turned Roll degrees clockwise from the picture's.
struct TCrop {
    cv::Point2d Centre;
    double Side = 0;
    double Roll = 0;
};

// Picture pixels to crop pixels.
cv::Matx23d PictureToCrop(const TCrop& crop) {
    const double scale = CropSide / crop.Side;
    const double c = std::cos(crop.Roll * CV_PI / 180) * scale;
    const double s = std::sin(crop.Roll * CV_PI / 180) * scale;
    const double half = CropSide / 2.0;
    return {c,  s, half - c * crop.Centre.x - s * crop.Centre.y,
            -s, c, half + s * crop.Centre.x - c * crop.Centre.y};
}

struct TMesh {
    FaceLandmarks::TLandmarks Landmarks;
    double EyeLineRoll = 0;
};

TMesh RunOnCrop(const cv::Mat& rgb, const TCrop& crop, const QString& modelFile) {
    const cv::Matx23d toCrop = PictureToCrop(crop);
    cv::Mat input;
    cv::warpAffine(rgb, input, toCrop, cv::Size(CropSide, CropSide), cv::INTER_LINEAR,
                   cv::BORDER_CONSTANT, cv::Scalar::all(0));
    const cv::Mat blob = cv::dnn::blobFromImage(input, 1.0 / 255.0);
    cv::Mat points;
    float logit = 0;
    {
        TNetwork& network = Network();
        std::lock_guard lock(network.Mutex);
        Load(network, modelFile);
        Forward(network.Net, blob, points, logit);
    }

    cv::Matx23d toPicture;
    cv::invertAffineTransform(toCrop, toPicture);
    const double pixelsPerCropPixel = crop.Side / CropSide;
    TMesh mesh;
    const float* xyz = points.ptr<float>();
    for (int i = 0; i < FaceLandmarks::PointCount; ++i, xyz += 3) {
        const cv::Vec2d p = toPicture * cv::Vec3d(xyz[0], xyz[1], 1);
        mesh.Landmarks.Points[i] = QPointF(p[0], p[1]);
        mesh.Landmarks.Depth[i] = xyz[2] * pixelsPerCropPixel;
    }
    mesh.Landmarks.Presence = 1.0 / (1.0 + std::exp(-double(logit)));
    const QPointF eyeLine =
        mesh.Landmarks.Points[RightEyeCorner] - mesh.Landmarks.Points[LeftEyeCorner];
    mesh.EyeLineRoll = std::atan2(eyeLine.y(), eyeLine.x()) * 180 / CV_PI;
    return mesh;
}

FaceLandmarks::TLandmarks Landmarks(const QImage& picture, const QRect& face,
                                    const QString& modelFile) {
    if (face.isEmpty())
        throw std::invalid_argument("the face's box is empty");
    const QImage rgbImage = picture.convertToFormat(QImage::Format_RGB888);
    const cv::Mat rgb(rgbImage.height(), rgbImage.width(), CV_8UC3,
                      const_cast<uchar*>(rgbImage.constBits()),
                      static_cast<size_t>(rgbImage.bytesPerLine()));
    // QRect's centre rounds down; the box's own centre is between its pixels.
    TCrop crop{{face.x() + face.width() / 2.0, face.y() + face.height() / 2.0},
               CropScale * std::max(face.width(), face.height()),
               0};
    TMesh mesh = RunOnCrop(rgb, crop, modelFile);
    if (std::abs(mesh.EyeLineRoll) > LevelEnough) {
        crop.Roll = mesh.EyeLineRoll;
        mesh = RunOnCrop(rgb, crop, modelFile);
    }
    const auto pose = MeasureHeadPose(mesh.Landmarks.Points, picture.size());
    if (!pose)
        throw std::runtime_error("no head pose fits the face's landmarks");
    mesh.Landmarks.Pose = *pose;
    return mesh.Landmarks;
}

} // namespace

extern "C" Q_DECL_EXPORT bool lanye_face_landmarks(const QImage& picture, const QRect& face,
                                                   const QString& modelFile,
                                                   FaceLandmarks::TLandmarks& landmarks,
                                                   QString& error) {
    // The error may not leave the module as an exception: the program resolved a C symbol.
    try {
        if (picture.isNull()) {
            std::lock_guard lock(Network().Mutex);
            Load(Network(), modelFile);
        } else {
            landmarks = Landmarks(picture, face, modelFile);
        }
        return true;
    } catch (const TNotTheNetwork& e) {
        error = QStringLiteral("%1 is not the face mesh network: %2")
                    .arg(modelFile, QString::fromStdString(e.what()).trimmed());
    } catch (const cv::Exception& e) {
        error = QStringLiteral("the network in %1 failed: %2")
                    .arg(modelFile, QString::fromStdString(e.msg).trimmed());
    } catch (const std::exception& e) {
        error = QStringLiteral("no face landmarks: %1").arg(QString::fromLocal8Bit(e.what()));
    }
    landmarks = FaceLandmarks::TLandmarks{};
    landmarks.Error = error;
    return false;
}

// The declaration's signature and the export's agree.
static_assert(std::is_same_v<decltype(&lanye_face_landmarks), TFaceLandmarksFunction>);
