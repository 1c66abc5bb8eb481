#pragma once

// The "SelectionChanged" event: whatever changes the active selection notes it, and the
// event is sent once when the command during which it changed ends (a nested command's
// change is sent at the nested command's end).

#include <maya/MMessage.h>

#include <map>
#include <vector>

namespace host_viewport {

class SelectionEvents {
public:
    static SelectionEvents& instance();

    void noteChange() { changed = true; }
    void statementStarted() { changed = false; }
    void commandStarted();
    // Sends the event when the ending command changed the selection.
    void commandEnded();

    MCallbackId add(MMessage::MBasicFunction function, void* clientData);
    bool remove(MCallbackId id);
    void send();

private:
    struct Callback {
        MMessage::MBasicFunction function;
        void* clientData;
    };
    std::map<MCallbackId, Callback> callbacks;
    MCallbackId nextId = 1;
    bool changed = false;
    std::vector<bool> outer;
};

} // namespace host_viewport
