#pragma once

// Running a plug-in's context command: `NAME [CTXNAME]` makes a context with the command's
// makeObj and keeps it under CTXNAME (default: NAME with the first free number).

#include <maya/MArgList.h>
#include <maya/MStatus.h>

#include <string>

namespace host_detail {
struct CommandRecord;
}

namespace host_viewport {

MStatus makeContext(const host_detail::CommandRecord& record, const MArgList& args,
                    std::string& contextName);

} // namespace host_viewport
