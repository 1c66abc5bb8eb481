#pragma once

// Reading one argument of an invocation as the kind a syntax asks for. Every value comes from
// a script, so a value that does not fit gives a failing status whose text quotes it.

#include <maya/MArgList.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MSyntax.h>

#include <string>

namespace host_detail {

// Empty when argument `position` reads as `type`, else what it is not, quoting the value
// ("'x' is not a number").
std::string valueProblem(const MArgList& args, unsigned int position, MSyntax::MArgType type);

MStatus readArgument(const MArgList& args, unsigned int position, bool& value);
MStatus readArgument(const MArgList& args, unsigned int position, int& value);
MStatus readArgument(const MArgList& args, unsigned int position, unsigned int& value);
MStatus readArgument(const MArgList& args, unsigned int position, double& value);
MStatus readArgument(const MArgList& args, unsigned int position, MString& value);

// Appends argument `position` of source to target, of the same kind.
void copyArgument(const MArgList& source, unsigned int position, MArgList& target);

} // namespace host_detail
