#pragma once

// Whether the shape at a DAG path shows in the view: its own and every ancestor's visibility
// on, and not an intermediate object. The picture of the view and the workspace's copy of it
// take the same shapes.

#include <maya/MDagPath.h>

namespace host_detail {

bool isDrawable(MDagPath path);

} // namespace host_detail
