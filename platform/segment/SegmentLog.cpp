/*
 * Defines the segmentation log category, which shows warnings and above by default.
 */
#include "SegmentLog.h"

Q_LOGGING_CATEGORY(lcSegment, "lanye.segment", QtWarningMsg)
