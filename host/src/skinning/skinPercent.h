#pragma once

// `skinPercent -q -v / -t`: one vertex's weights as the skin cluster holds them, one per
// existing "matrix" element in element order, with the influence names in that order.

#include <maya/MObject.h>
#include <maya/MStatus.h>

#include <string>
#include <vector>

namespace host_detail {

struct SkinPercentQuery {
    std::vector<double> weights;
    std::vector<std::string> influences; // "" for an element nothing is connected to
};

// Fails for a vertex that the skin cluster's input geometry does not have.
MStatus querySkinPercent(const MObject& skinCluster, unsigned int vertex, SkinPercentQuery& out);

} // namespace host_detail
