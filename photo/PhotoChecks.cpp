/*
 * Turns a measured head and its pose into a list of named pass or fail results. The caller first
 * brings the head into the photo's pixels with HeadInPhoto and the roll with PoseInPhoto, as
 * PhotoChecks compares what it is given without converting it. One table drives both the measured
 * and the unmeasured list, so for the same size they carry the same names in the same order, the
 * pose last.
 */
#include "PhotoChecks.h"

#include "FaceChecks.h"

#include <cmath>

namespace {

// The bands of the rule in the order the checks are listed, with how each measures the head.
struct TBandCheck {
    const char* Name; // UTF-8
    double (*Measure)(const THead& head, const TPhotoSize& size);
    TBand (*Band)(const TPhotoRule& rule);
};

// Heights in a photo count down from its top, so distances from the bottom are the photo's height
// less the point: with 400 pixels and the eye line at 150, the measure is 250.
const TBandCheck BandChecks[] = {
    {"头部高度", [](const THead& head, const TPhotoSize&) { return head.Height(); },
     [](const TPhotoRule& rule) { return rule.Head; }},
    {"头顶距离", [](const THead& head, const TPhotoSize&) { return head.Crown; },
     [](const TPhotoRule& rule) { return rule.CrownGap; }},
    {"脸宽", [](const THead& head, const TPhotoSize&) { return head.FaceWidth; },
     [](const TPhotoRule& rule) { return rule.FaceWidth; }},
    {"眼睛位置",
     [](const THead& head, const TPhotoSize& size) { return size.Pixels.height() - head.EyeLine; },
     [](const TPhotoRule& rule) { return rule.EyeLine; }},
    // At least the chin's height: a band without an end.
    {"下巴距离",
     [](const THead& head, const TPhotoSize& size) { return size.Pixels.height() - head.Chin; },
     [](const TPhotoRule& rule) {
         return rule.ChinAbove > 0 ? TBand{rule.ChinAbove, INFINITY} : TBand{};
     }},
};

constexpr const char* PoseName = "头部姿态";

QString Pixels(double value) {
    return QString::number(std::lround(value));
}

QString Degrees(double value) {
    return QString::number(value, 'f', 1);
}

} // namespace

QString TPhotoCheck::Text() const {
    return Name + u'=' + Value + u':' + (Ok ? QStringLiteral("ok") : QStringLiteral("fail"));
}

// Positions lose the region's origin before scaling, while the face's width, a length, is only
// scaled. With a region from 100 down, 800 high, and a photo 400 high, a crown at 180 comes to
// (180 - 100) * 0.5 = 40. The region must not be empty, as its sides are divisors.
THead HeadInPhoto(const THead& head, const QRect& region, const TPhotoSize& size) {
    const double sx = size.Pixels.width() / double(region.width());
    const double sy = size.Pixels.height() / double(region.height());
    THead photo = head;
    photo.Crown = (head.Crown - region.top()) * sy;
    photo.EyeLine = (head.EyeLine - region.top()) * sy;
    photo.Chin = (head.Chin - region.top()) * sy;
    photo.Midline = (head.Midline - region.left()) * sx;
    photo.FaceWidth = head.FaceWidth * sx;
    return photo;
}

FaceLandmarks::THeadPose PoseInPhoto(const FaceLandmarks::THeadPose& pose, double levellingAngle) {
    return {pose.Yaw, pose.Pitch, pose.Roll - levellingAngle};
}

std::vector<TPhotoCheck> PhotoChecks(const THead& head, const FaceLandmarks::THeadPose& pose,
                                     const TPhotoSize& size) {
    std::vector<TPhotoCheck> checks;
    for (const TBandCheck& check : BandChecks) {
        const TBand band = check.Band(size.Rule);
        if (!band.Set())
            continue;
        const double value = check.Measure(head, size);
        // The band is tested on the unrounded measure and only the text is rounded: 30.6 is shown
        // as 31 but judged as 30.6.
        checks.push_back({QString::fromUtf8(check.Name), Pixels(value), band.Holds(value)});
    }
    // The corrected pitch is both compared and shown, so the text matches the verdict.
    const double pitch = pose.Pitch + FaceLimits.PitchOffset;
    // PitchDown is a magnitude, negated here, so the two pitch limits may differ; yaw and roll are
    // symmetric.
    const bool level = std::abs(pose.Yaw) <= FaceLimits.Yaw && pitch >= -FaceLimits.PitchDown &&
                       pitch <= FaceLimits.PitchUp && std::abs(pose.Roll) <= FaceLimits.Roll;
    checks.push_back({QString::fromUtf8(PoseName),
                      Degrees(pose.Yaw) + u'/' + Degrees(pitch) + u'/' + Degrees(pose.Roll),
                      level});
    return checks;
}

std::vector<TPhotoCheck> UnmeasuredPhotoChecks(const TPhotoSize& size) {
    std::vector<TPhotoCheck> checks;
    for (const TBandCheck& check : BandChecks)
        if (check.Band(size.Rule).Set())
            checks.push_back({QString::fromUtf8(check.Name), QStringLiteral("-"), false});
    checks.push_back({QString::fromUtf8(PoseName), QStringLiteral("-"), false});
    return checks;
}
