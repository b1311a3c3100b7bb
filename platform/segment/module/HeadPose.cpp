#include "HeadPose.h"

#include "CanonicalFace.h"
#include "SegmentModule.h"

#include <algorithm>
#include <cmath>
#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>
#include <type_traits>
#include <vector>

namespace {

double Degrees(double radians) {
    return radians * 180.0 / CV_PI;
}

// The rotation that turns the camera's axis to direction, about the axis square to both: a
// head that faces the camera from off the picture's centre is turned by this and no more.
cv::Matx33d TowardsLineOfSight(const cv::Vec3d& direction) {
    const cv::Vec3d sight = cv::normalize(direction);
    const cv::Vec3d axis = cv::Vec3d(0, 0, 1).cross(sight);
    const double sine = cv::norm(axis);
    cv::Matx33d rotation = cv::Matx33d::eye();
    if (sine > 1e-12)
        cv::Rodrigues(axis * (std::atan2(sine, sight[2]) / sine), rotation);
    return rotation;
}

} // namespace

std::optional<FaceLandmarks::THeadPose>
MeasureHeadPose(const std::array<QPointF, FaceLandmarks::PointCount>& points,
                const QSize& pictureSize) {
    static_assert(CanonicalFacePoints == FaceLandmarks::PointCount);
    if (pictureSize.isEmpty())
        return std::nullopt;
    // The canonical face in the camera's axes, x right, y down, z away from the camera: a head
    // looking into the camera is then not rotated at all. No offset is added: the canonical
    // face stands upright (its forehead and chin within a degree of one upright plane), and
    // real faces looking about into a camera read within a few degrees of level.
    std::vector<cv::Point3d> face;
    std::vector<cv::Point2d> seen;
    face.reserve(points.size());
    seen.reserve(points.size());
    for (int i = 0; i < CanonicalFacePoints; ++i) {
        face.emplace_back(CanonicalFace[i][0], -CanonicalFace[i][1], -CanonicalFace[i][2]);
        seen.emplace_back(points[i].x(), points[i].y());
    }
    const double focal = std::max(pictureSize.width(), pictureSize.height());
    const cv::Matx33d camera(focal, 0, pictureSize.width() / 2.0, 0, focal,
                             pictureSize.height() / 2.0, 0, 0, 1);
    cv::Vec3d rotationVector, translation;
    if (!cv::solvePnP(face, seen, camera, cv::noArray(), rotationVector, translation, false,
                      cv::SOLVEPNP_ITERATIVE) ||
        translation[2] <= 0)
        return std::nullopt;
    cv::Matx33d rotation;
    cv::Rodrigues(rotationVector, rotation);
    const cv::Matx33d r = TowardsLineOfSight(translation).t() * rotation;

    // r = Rz(c) Ry(a) Rx(b): the head nodding about its own ear-to-ear axis, then turned about
    // the upright axis, then the whole turned about the line of sight, as turning the picture
    // turns it; so a turned picture changes the roll alone. With y down and the face towards
    // -z, a positive a turns the face to the picture's left and a positive b lowers the chin,
    // so both change sign; a positive c turns the eye line clockwise.
    FaceLandmarks::THeadPose pose;
    pose.Yaw = Degrees(std::asin(std::clamp(r(2, 0), -1.0, 1.0)));
    pose.Pitch = -Degrees(std::atan2(r(2, 1), r(2, 2)));
    pose.Roll = Degrees(std::atan2(r(1, 0), r(0, 0)));
    return pose;
}

extern "C" Q_DECL_EXPORT bool
lanye_head_pose(const std::array<QPointF, FaceLandmarks::PointCount>& points,
                const QSize& pictureSize, FaceLandmarks::THeadPose& pose, QString& error) {
    try {
        if (const auto measured = MeasureHeadPose(points, pictureSize)) {
            pose = *measured;
            return true;
        }
        error = QStringLiteral("no head pose fits the face's landmarks");
    } catch (const cv::Exception& e) {
        error =
            QStringLiteral("the head pose failed: %1").arg(QString::fromStdString(e.msg).trimmed());
    }
    return false;
}

// The declaration's signature and the export's agree.
static_assert(std::is_same_v<decltype(&lanye_head_pose), THeadPoseFunction>);
