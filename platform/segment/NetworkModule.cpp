#include "NetworkModule.h"

#include "SegmentModule.h"

TOnDemandModule& NetworkModule() {
    // Never destroyed: workers may still resolve its entry points when the program ends.
    static TOnDemandModule* const module =
        new TOnDemandModule(QString::fromLatin1(SegmentModuleName));
    return *module;
}
