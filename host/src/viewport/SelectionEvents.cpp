/*
 * Implements the SelectionChanged callbacks and their batching per command. commandStarted pushes
 * the enclosing command's changed flag and clears it. commandEnded restores that flag and sends
 * the event when the ending command changed the selection. Callbacks live in a map keyed by id,
 * and the MEventMessage and MMessage functions route to the single instance.
 */
#include "SelectionEvents.h"

#include <maya/MEventMessage.h>

#include <string>

namespace host_viewport {

SelectionEvents& SelectionEvents::instance() {
    static SelectionEvents events;
    return events;
}

void SelectionEvents::commandStarted() {
    outer.push_back(changed);
    changed = false;
}

// For example, an outer command changes the selection and then runs a nested one: the stack
// becomes [true] and changed becomes false. When the nested one changes and ends, the event is
// sent and changed is true again, so the outer end sends once more. With an empty stack, changed
// ends false.
void SelectionEvents::commandEnded() {
    const bool send = changed;
    changed = !outer.empty() && outer.back();
    if (!outer.empty())
        outer.pop_back();
    if (send)
        this->send();
}

MCallbackId SelectionEvents::add(MMessage::MBasicFunction function, void* clientData) {
    // Ids start at 1 and only grow, so 0 from addEventCallback can only mean failure.
    const MCallbackId id = nextId++;
    callbacks[id] = Callback{function, clientData};
    return id;
}

bool SelectionEvents::remove(MCallbackId id) {
    return callbacks.erase(id) > 0;
}

void SelectionEvents::send() {
    // A callback may remove itself or others: each id is looked up again before its call.
    std::vector<MCallbackId> ids;
    // Takes a snapshot in ascending id order, so a callback added during send is not called in
    // that send.
    for (const auto& entry : callbacks)
        ids.push_back(entry.first);
    for (const MCallbackId id : ids) {
        const auto found = callbacks.find(id);
        if (found != callbacks.end())
            found->second.function(found->second.clientData);
    }
}

} // namespace host_viewport

MCallbackId MEventMessage::addEventCallback(const MString& event, MMessage::MBasicFunction func,
                                            void* clientData, MStatus* status) {
    // Only "SelectionChanged" with a non-null function is accepted; anything else returns id 0
    // with kInvalidParameter.
    const bool known = event == "SelectionChanged" && func != nullptr;
    if (status != nullptr)
        *status =
            known ? MStatus()
                  : MStatus(MS::kInvalidParameter, MString("no callback for the event ") + event);
    return known ? host_viewport::SelectionEvents::instance().add(func, clientData) : 0;
}

MStatus MMessage::removeCallback(MCallbackId id) {
    if (host_viewport::SelectionEvents::instance().remove(id))
        return MS::kSuccess;
    return MStatus(MS::kFailure, "no callback with that id");
}
