#pragma once

#include <maya/MDataHandle.h>
#include <maya/MPlug.h>
#include <maya/MStatus.h>

#include <memory>
#include <vector>

namespace host_detail {
class Node;
struct NodeAccess;
} // namespace host_detail

// The elements of an array value during compute, walked in ascending logical order. The
// element list is taken when the handle is made.
class MArrayDataHandle {
public:
    MArrayDataHandle() = default;

    unsigned int elementCount(MStatus* status = nullptr) const;
    // Logical index of the current element.
    unsigned int elementIndex(MStatus* status = nullptr) const;
    MStatus jumpToElement(unsigned int logicalIndex);
    MStatus jumpToArrayElement(unsigned int physicalIndex);
    // kFailure when there is no next element.
    MStatus next();
    MDataHandle inputValue(MStatus* status = nullptr);
    MDataHandle outputValue(MStatus* status = nullptr);
    // The element of that logical index, made when missing (outputs).
    MDataHandle outputElement(unsigned int logicalIndex, MStatus* status = nullptr);
    MStatus setAllClean();

private:
    friend struct host_detail::NodeAccess;
    std::shared_ptr<host_detail::Node> node;
    host_detail::PlugPath arrayPath;
    std::vector<unsigned int> indices;
    unsigned int position = 0;
};
