#pragma once

#include <iosfwd>

class MString;

// Status codes of the host API.
namespace MS {
enum MStatusCode {
    kSuccess = 0,
    kFailure = 1,
    kInsufficientMemory = 2,
    kInvalidParameter = 3,
    kLicenseFailure = 4,
    kUnknownParameter = 5,
    kNotImplemented = 6,
    kNotFound = 7,
    kEndOfFile = 8,
};
}

// The result of a host call: a code and, optionally, a text that says what went wrong.
class MStatus {
public:
    using MStatusCode = MS::MStatusCode;
    static constexpr MStatusCode kSuccess = MS::kSuccess;
    static constexpr MStatusCode kFailure = MS::kFailure;
    static constexpr MStatusCode kInsufficientMemory = MS::kInsufficientMemory;
    static constexpr MStatusCode kInvalidParameter = MS::kInvalidParameter;
    static constexpr MStatusCode kLicenseFailure = MS::kLicenseFailure;
    static constexpr MStatusCode kUnknownParameter = MS::kUnknownParameter;
    static constexpr MStatusCode kNotImplemented = MS::kNotImplemented;
    static constexpr MStatusCode kNotFound = MS::kNotFound;
    static constexpr MStatusCode kEndOfFile = MS::kEndOfFile;

    MStatus();
    MStatus(MStatusCode code);
    MStatus(MStatusCode code, const MString& text);
    MStatus(const MStatus& other);
    MStatus& operator=(const MStatus& other);
    ~MStatus();

    // True for success.
    bool error() const { return code != MS::kSuccess; }
    explicit operator bool() const { return code == MS::kSuccess; }
    MStatusCode statusCode() const { return code; }

    // The text given at construction, or the standard text of the code.
    MString errorString() const;
    // Writes "message: status text" to standard error.
    void perror(const MString& message) const;
    void perror(const char* message) const;
    void clear();

    bool operator==(const MStatus& other) const { return code == other.code; }
    bool operator!=(const MStatus& other) const { return code != other.code; }
    bool operator==(MStatusCode other) const { return code == other; }
    bool operator!=(MStatusCode other) const { return code != other; }

private:
    MStatusCode code;
    char* text; // owned, null for the standard text
};

std::ostream& operator<<(std::ostream& out, const MStatus& status);
