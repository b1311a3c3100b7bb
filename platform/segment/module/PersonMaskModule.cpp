// The person in a picture, by MediaPipe's selfie segmentation network run with OpenCV's dnn.
// The only source file that sees OpenCV: the program opens this module when it first needs
// a mask (SegmentModule.h).
#include "OnnxInputs.h"
#include "SegmentModule.h"

#include <QFile>
#include <algorithm>
#include <exception>
#include <mutex>
#include <opencv2/core.hpp>
#include <opencv2/dnn.hpp>
#include <opencv2/imgproc.hpp>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace {

// The network's input, RGB scaled to [0, 1]; the landscape model sees a picture squeezed
// to this size whatever its own shape, as it was trained to.
const cv::Size NetworkInput(256, 144);
// The network's input and its output, the probability of 1 x 1 x 144 x 256.
constexpr char InputName[] = "input_1";
constexpr char OutputName[] = "segment_back";
// The network's probability is sharpened between these two values before the edges are
// fitted to the picture's own.
constexpr float SureBackground = 0.25f;
constexpr float SurePerson = 0.75f;
// The guided filter's window, as a share of the picture's longer side, and how flat a
// window of the picture must be for the mask to stay as the network drew it there.
constexpr double EdgeRadiusShare = 0.006;
constexpr float EdgeFlatness = 1e-3f;

// A cv::dnn::Net is not safe to run from two threads at once.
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

std::string ShapeText(const std::vector<int>& sizes) {
    std::string text;
    for (const int size : sizes)
        text += (text.empty() ? "" : " x ") + std::to_string(size);
    return text.empty() ? "nothing" : text;
}

// Whether the network is the one the program was made for: another one would be misread,
// one with fewer dimensions even read past its end. A dimension the file leaves open is
// taken as the program's own.
void Check(cv::dnn::Net& net, const std::string_view model) {
    const std::vector<int> input{1, 3, NetworkInput.height, NetworkInput.width};
    const std::optional<std::vector<std::int64_t>> declared = DeclaredInputShape(model, InputName);
    if (!declared)
        throw std::runtime_error(std::string("it has no input named ") + InputName);
    bool fits = declared->size() == input.size();
    for (size_t i = 0; fits && i < input.size(); ++i)
        fits = (*declared)[i] == 0 || (*declared)[i] == input[i];
    if (!fits)
        throw std::runtime_error("it is made for another input than " + ShapeText(input));
    if (net.getUnconnectedOutLayersNames() != std::vector<std::string>{OutputName})
        throw std::runtime_error(std::string("its output is not ") + OutputName + " alone");
    net.setInput(cv::Mat(input, CV_32F, cv::Scalar(0.5)), InputName);
    const cv::Mat output = net.forward(OutputName);
    const std::vector<int> expected{1, 1, NetworkInput.height, NetworkInput.width};
    const std::vector<int> sizes(output.size.p, output.size.p + output.dims);
    if (sizes != expected || output.type() != CV_32F)
        throw std::runtime_error("its output is " + ShapeText(sizes) + ", not " +
                                 ShapeText(expected) + " floats");
}

// Reads and checks the model unless it was read from modelFile before; the caller holds the
// lock.
void Load(TNetwork& network, const QString& modelFile) {
    if (!network.Net.empty() && network.ModelFile == modelFile)
        return;
    QFile file(modelFile);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("it cannot be read: " + file.errorString().toStdString());
    const QByteArray model = file.readAll();
    cv::dnn::Net net = cv::dnn::readNetFromONNX(model.constData(), size_t(model.size()));
    Check(net, std::string_view(model.constData(), size_t(model.size())));
    network.Net = net;
    network.ModelFile = modelFile;
}

// The network's probability for a picture, 1 x 1 x h x w floats in network size.
cv::Mat Probability(const cv::Mat& rgb, const QString& modelFile) {
    cv::Mat small;
    cv::resize(rgb, small, NetworkInput, 0, 0, cv::INTER_AREA);
    const cv::Mat blob = cv::dnn::blobFromImage(small, 1.0 / 255.0);
    TNetwork& network = Network();
    std::lock_guard lock(network.Mutex);
    Load(network, modelFile);
    network.Net.setInput(blob, InputName);
    // forward() reuses its output blob: the caller gets its own copy.
    return network.Net.forward(OutputName).clone();
}

cv::Mat Box(const cv::Mat& m, int radius) {
    cv::Mat out;
    cv::boxFilter(m, out, CV_32F, cv::Size(2 * radius + 1, 2 * radius + 1), cv::Point(-1, -1), true,
                  cv::BORDER_REFLECT);
    return out;
}

// He, Sun and Tang's guided filter: the mask becomes, window by window, a linear function of
// the grey picture, so that its edges follow the picture's edges (hair, ears, collars).
cv::Mat GuidedFilter(const cv::Mat& guide, const cv::Mat& mask, int radius, float flatness) {
    const cv::Mat meanGuide = Box(guide, radius);
    const cv::Mat meanMask = Box(mask, radius);
    const cv::Mat covariance = Box(guide.mul(mask), radius) - meanGuide.mul(meanMask);
    const cv::Mat variance = Box(guide.mul(guide), radius) - meanGuide.mul(meanGuide);
    const cv::Mat slope = covariance / (variance + flatness);
    const cv::Mat offset = meanMask - slope.mul(meanGuide);
    return Box(slope, radius).mul(guide) + Box(offset, radius);
}

// smoothstep(SureBackground, SurePerson, p), in place.
void Sharpen(cv::Mat& probability) {
    probability = (probability - SureBackground) / (SurePerson - SureBackground);
    cv::min(cv::max(probability, 0.0), 1.0, probability);
    probability = probability.mul(probability).mul(3.0 - 2.0 * probability);
}

void Mask(const QImage& picture, const QString& modelFile, QImage& mask) {
    if (picture.isNull()) {
        std::lock_guard lock(Network().Mutex);
        Load(Network(), modelFile);
        return;
    }
    const QImage rgbImage = picture.convertToFormat(QImage::Format_RGB888);
    const cv::Mat rgb(rgbImage.height(), rgbImage.width(), CV_8UC3,
                      const_cast<uchar*>(rgbImage.constBits()),
                      static_cast<size_t>(rgbImage.bytesPerLine()));
    const cv::Mat output = Probability(rgb, modelFile);
    const cv::Mat small(output.size[2], output.size[3], CV_32F,
                        const_cast<float*>(output.ptr<float>()));

    cv::Mat probability;
    cv::resize(small, probability, rgb.size(), 0, 0, cv::INTER_LINEAR);
    Sharpen(probability);
    cv::Mat grey;
    cv::cvtColor(rgb, grey, cv::COLOR_RGB2GRAY);
    grey.convertTo(grey, CV_32F, 1.0 / 255.0);
    const int radius = std::max(1, cvRound(EdgeRadiusShare * std::max(rgb.cols, rgb.rows)));
    const cv::Mat refined = GuidedFilter(grey, probability, radius, EdgeFlatness);

    mask = QImage(picture.size(), QImage::Format_Grayscale8);
    cv::Mat alpha(mask.height(), mask.width(), CV_8UC1, mask.bits(),
                  static_cast<size_t>(mask.bytesPerLine()));
    // Saturating: the filter's overshoot beyond 0 and 1 is cut off.
    refined.convertTo(alpha, CV_8U, 255.0);
}

} // namespace

extern "C" Q_DECL_EXPORT bool lanye_person_mask(const QImage& picture, const QString& modelFile,
                                                QImage& mask, QString& error) {
    // The error may not leave the module as an exception: the program resolved a C symbol.
    try {
        Mask(picture, modelFile, mask);
        return true;
    } catch (const cv::Exception& e) {
        error = QStringLiteral("the network in %1 failed: %2")
                    .arg(modelFile, QString::fromStdString(e.msg).trimmed());
    } catch (const std::exception& e) {
        error = QStringLiteral("the network in %1 failed: %2")
                    .arg(modelFile, QString::fromLocal8Bit(e.what()));
    }
    mask = QImage();
    return false;
}

// The declaration's signature and the export's agree.
static_assert(std::is_same_v<decltype(&lanye_person_mask), TPersonMaskFunction>);
