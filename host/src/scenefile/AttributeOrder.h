#pragma once

// The order in which a node's values from a file are applied. Elements of an array attribute
// are kept sorted by index, so elements written in descending order would each be inserted
// at the front (quadratic in the element count: a few megabytes of file took minutes). A run
// of consecutive records for elements of one array is therefore applied in ascending index
// order. Values of distinct plugs do not depend on each other's order, and the sort is
// stable, so a plug written twice still ends with its last value. Internal attributes (whose
// node may care about the order) keep the file's order.

#include "SceneDocument.h"

#include <vector>

namespace host_detail {
class NodeType;
}

namespace host_scenefile {

std::vector<const AttributeRecord*> applicationOrder(const host_detail::NodeType& type,
                                                     const std::vector<AttributeRecord>& records);

} // namespace host_scenefile
