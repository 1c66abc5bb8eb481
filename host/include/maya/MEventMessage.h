#pragma once

#include <maya/MMessage.h>
#include <maya/MString.h>

// Callbacks on named host events. This host sends "SelectionChanged": once at the end of
// every command that changed the active selection list.
class MEventMessage : public MMessage {
public:
    // Fails with kInvalidParameter for an event this host does not send, or no function.
    static MCallbackId addEventCallback(const MString& event, MMessage::MBasicFunction func,
                                        void* clientData = nullptr, MStatus* status = nullptr);
};
