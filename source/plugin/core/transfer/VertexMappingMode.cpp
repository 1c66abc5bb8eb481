#include "core/transfer/VertexMappingMode.h"

namespace Transfer {

const char* str(int mode) {
    switch (mode) {
    case closestPoint:
        return "closestPoint";
    case uvSpace:
        return "uvSpace";
    case vertexId:
        return "vertexId";
    default:
        return "";
    }
}

VertexMappingMode fromStr(const std::string& text) {
    if (text == "uvSpace")
        return uvSpace;
    if (text == "vertexId")
        return vertexId;
    // Unknown names too: a scene or script naming a mode this build does not know still gets
    // a usable association.
    return closestPoint;
}

} // namespace Transfer
