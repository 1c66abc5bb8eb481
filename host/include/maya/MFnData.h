#pragma once

#include <maya/MFnBase.h>

// Base of the function sets on data values (what typed attributes hold).
class MFnData : public MFnBase {
public:
    enum Type {
        kInvalid,
        kNumeric,
        kPlugin,
        kPluginGeometry,
        kString,
        kMatrix,
        kStringArray,
        kDoubleArray,
        kIntArray,
        kPointArray,
        kVectorArray,
        kComponentList,
        kMesh,
        kAny,
        kLast
    };

    MFn::Type type() const override { return MFn::kData; }
};
