#pragma once

#include <maya/MArgList.h>
#include <maya/MDoubleArray.h>
#include <maya/MIntArray.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MStringArray.h>
#include <maya/MSyntax.h>

namespace host_detail {
struct CommandAccess;
}

// Base of commands defined by plug-ins. The host makes one object per invocation with the
// creator given at registration and calls doIt; an undoable command then stays in the undo
// queue and is called back with undoIt and redoIt.
//
// The command result is one value for the whole process: the last command's. Setting it
// replaces it; appending to a scalar of the same kind turns it into an array of both.
class MPxCommand {
public:
    enum MResultType { kLong, kDouble, kString, kNoArg };

    MPxCommand() = default;
    virtual ~MPxCommand() = default;
    MPxCommand(const MPxCommand&) = delete;
    MPxCommand& operator=(const MPxCommand&) = delete;

    virtual MStatus doIt(const MArgList& args) = 0;
    virtual MStatus undoIt() { return MS::kFailure; }
    virtual MStatus redoIt() { return MS::kFailure; }
    virtual bool isUndoable() const { return false; }
    virtual bool hasSyntax() const { return true; }

    // The syntax the host made with the command's syntax creator (empty without one).
    MSyntax syntax() const { return commandSyntax; }

    static void clearResult();
    static void setResult(bool result);
    static void setResult(int result);
    // Shown as an integer; values beyond the int range as a double.
    static void setResult(unsigned int result);
    static void setResult(double result);
    static void setResult(const char* result);
    static void setResult(const MString& result);
    static void setResult(const MIntArray& result);
    static void setResult(const MDoubleArray& result);
    static void setResult(const MStringArray& result);

    // An empty result becomes an array of one element. Mixed kinds widen: ints join doubles
    // as doubles, and any value joins strings as its text (and makes numbers texts).
    static void appendToResult(bool result);
    static void appendToResult(int result);
    static void appendToResult(double result);
    static void appendToResult(const char* result);
    static void appendToResult(const MString& result);

    // Booleans count as kLong; kNoArg when no result is set.
    static MResultType currentResultType();
    static bool isCurrentResultArray();
    // Fail (kFailure) when the result is not of that kind; a boolean reads as an int, an int
    // as a double, a number as its text.
    static int currentIntResult(MStatus* status = nullptr);
    static double currentDoubleResult(MStatus* status = nullptr);
    static MString currentStringResult(MStatus* status = nullptr);
    // A scalar result reads as an array of one element.
    static MStatus getCurrentResult(MIntArray& result);
    static MStatus getCurrentResult(MDoubleArray& result);
    static MStatus getCurrentResult(MStringArray& result);

    // Through MGlobal's display.
    static void displayInfo(const MString& text);
    static void displayWarning(const MString& text);
    static void displayError(const MString& text);

private:
    friend struct host_detail::CommandAccess;
    MSyntax commandSyntax;
};
