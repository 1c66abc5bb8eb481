/*
 * Pairs a status code with an optional owned copy of a message. The message is copied on
 * construction and assignment and freed on clear and destruction, and errorString shows it in
 * place of the code's standard text when present.
 */
#include <maya/MStatus.h>
#include <maya/MString.h>

#include <cstdio>
#include <cstring>
#include <ostream>

namespace {
// Codes outside the listed ones fall through to a generic text.
const char* standardText(MS::MStatusCode code) {
    switch (code) {
    case MS::kSuccess:
        return "(kSuccess): No error";
    case MS::kFailure:
        return "(kFailure): Unexpected internal failure";
    case MS::kInsufficientMemory:
        return "(kInsufficientMemory): Insufficient memory";
    case MS::kInvalidParameter:
        return "(kInvalidParameter): Invalid parameter";
    case MS::kLicenseFailure:
        return "(kLicenseFailure): License failure";
    case MS::kUnknownParameter:
        return "(kUnknownParameter): Unknown parameter";
    case MS::kNotImplemented:
        return "(kNotImplemented): Not implemented";
    case MS::kNotFound:
        return "(kNotFound): Not found";
    case MS::kEndOfFile:
        return "(kEndOfFile): End of file";
    }
    return "(unknown status)";
}

char* copyText(const char* text) {
    // An empty or missing message is stored as null so errorString falls back to the standard
    // text.
    if (text == nullptr || *text == '\0')
        return nullptr;
    const std::size_t size = std::strlen(text) + 1;
    char* copy = new char[size];
    std::memcpy(copy, text, size);
    return copy;
}
} // namespace

MStatus::MStatus() : code(MS::kSuccess), text(nullptr) {}
MStatus::MStatus(MStatusCode code) : code(code), text(nullptr) {}
MStatus::MStatus(MStatusCode code, const MString& message)
    : code(code), text(copyText(message.asChar())) {}
MStatus::MStatus(const MStatus& other) : code(other.code), text(copyText(other.text)) {}

// The new copy is made before the old text is freed, so a failed allocation leaves this status
// unchanged.
MStatus& MStatus::operator=(const MStatus& other) {
    if (this != &other) {
        char* copy = copyText(other.text);
        delete[] text;
        text = copy;
        code = other.code;
    }
    return *this;
}

MStatus::~MStatus() {
    delete[] text;
}

MString MStatus::errorString() const {
    return MString(text ? text : standardText(code));
}

void MStatus::perror(const MString& message) const {
    perror(message.asChar());
}

// Writes 'message: status text', or the status text alone when the message is empty, and flushes
// so it appears at once.
void MStatus::perror(const char* message) const {
    const MString status = errorString();
    if (message != nullptr && *message != '\0')
        std::fprintf(stderr, "%s: %s\n", message, status.asChar());
    else
        std::fprintf(stderr, "%s\n", status.asChar());
    std::fflush(stderr);
}

void MStatus::clear() {
    code = MS::kSuccess;
    delete[] text;
    text = nullptr;
}

std::ostream& operator<<(std::ostream& out, const MStatus& status) {
    return out << status.errorString().asChar();
}
