#pragma once

// A failed host call, or a refused request, carried up to the command entry point as an
// exception: the entry point hands the status back to the host, which marks the command as
// failed, and the message travels as the exception's description.

#include <maya/MStatus.h>
#include <maya/MString.h>

#include <stdexcept>

class StatusException : public std::runtime_error {
public:
    StatusException(const MStatus& status, const MString& message)
        : std::runtime_error(message.asChar()), status(status), message(message) {}
    ~StatusException() override = default;

    MStatus getStatus() const { return status; }
    const MString& getMessage() const { return message; }

private:
    MStatus status;
    MString message;
};
