#pragma once

#include <maya/MDoubleArray.h>
#include <maya/MIntArray.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MStringArray.h>
#include <maya/MVector.h>

#include <memory>
#include <vector>

// The arguments of a command invocation, in order. Every value reaches commands from scripts
// or scene files, so a conversion that does not fit the argument fails through its status
// (kInvalidParameter, with a text naming the argument) and returns a zero value.
//
// Conversions are lenient where the meaning is unambiguous: a number written as text reads
// as that number, an integral double reads as an int, and the words true/false/on/off/yes/no
// (and numbers) read as booleans.
class MArgList {
public:
    static constexpr unsigned int kInvalidArgIndex = 0xffffffffu;

    // Host extension: what an argument holds.
    enum class Type { kInt, kDouble, kBool, kString, kFlag, kIntArray, kDoubleArray, kStringArray };

    MArgList() = default;

    unsigned int length() const { return static_cast<unsigned int>(items().size()); }

    bool asBool(unsigned int index, MStatus* status = nullptr) const;
    int asInt(unsigned int index, MStatus* status = nullptr) const;
    double asDouble(unsigned int index, MStatus* status = nullptr) const;
    // Strings as they are, flags with their dash, numbers in decimal, booleans as 1/0.
    MString asString(unsigned int index, MStatus* status = nullptr) const;
    // A vector from numElements (at most 3) number arguments in a row starting at index;
    // index advances past them on success.
    MVector asVector(unsigned int& index, unsigned int numElements = 3,
                     MStatus* status = nullptr) const;
    // Array arguments (brace lists); index advances past the argument on success.
    MIntArray asIntArray(unsigned int& index, MStatus* status = nullptr) const;
    MDoubleArray asDoubleArray(unsigned int& index, MStatus* status = nullptr) const;
    MStringArray asStringArray(unsigned int& index, MStatus* status = nullptr) const;

    MStatus get(unsigned int index, bool& value) const;
    MStatus get(unsigned int index, int& value) const;
    MStatus get(unsigned int index, double& value) const;
    MStatus get(unsigned int index, MString& value) const;

    // Position of the first flag argument named by either name (given with or without the
    // dash), or kInvalidArgIndex.
    unsigned int flagIndex(const char* shortFlag, const char* longFlag = nullptr) const;

    // Host extensions for command engines. type() of a missing argument is kString.
    Type type(unsigned int index) const;
    bool isFlag(unsigned int index) const;
    // The flag's text with its dash ("-q"); fails for an argument that is not a flag.
    MString flag(unsigned int index, MStatus* status = nullptr) const;

    MArgList& addArg(bool value);
    MArgList& addArg(int value);
    MArgList& addArg(double value);
    // A text of the form "-name" is taken as a flag, anything else as a string; use
    // addString / addFlag to say which it is.
    MArgList& addArg(const MString& value);
    MArgList& addArg(const MIntArray& value);
    MArgList& addArg(const MDoubleArray& value);
    MArgList& addArg(const MStringArray& value);
    MArgList& addString(const MString& value);
    MArgList& addString(MString&& value);
    MArgList& addFlag(const MString& flagText);

private:
    struct Arg {
        Type type = Type::kString;
        bool boolean = false;
        int integer = 0;
        double number = 0.0;
        MString text;
        MIntArray ints;
        MDoubleArray doubles;
        MStringArray strings;
    };

    const Arg* find(unsigned int index, MStatus* status) const;
    const std::vector<Arg>& items() const;
    void append(Arg&& arg);

    // Shared by copies until one of them adds an argument: every parser made for a command
    // keeps a copy of its arguments, and a string argument may be a whole pasted document.
    std::shared_ptr<std::vector<Arg>> args;
};
