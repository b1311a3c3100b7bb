#pragma once

#include "OnDemandModule.h"

// The on-demand module that runs the networks (SegmentModule.h): the person segmentation and
// the face mesh open the same library through this one object.
TOnDemandModule& NetworkModule();
