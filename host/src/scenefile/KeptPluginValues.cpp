/*
 * Keeps plug-in values that a load could not apply in one list for the whole process, and tells a
 * later save which of them still match their plug. keep stores a weak reference to the node,
 * together with the data object the plug stored at that moment, or a note that it stored none.
 * valuesOf returns a node's entries only while the plug still stores that very object, so any
 * write to the plug since the load hides the entry.
 */
#include "KeptPluginValues.h"

#include "PlugText.h"

#include "../graph/Node.h"
#include "../graph/ObjectImpl.h"

namespace host_scenefile {

namespace {

MObject storedData(const host_detail::Node& node, const std::string& plug) {
    ResolvedPlug resolved;
    std::string ignored;
    if (!resolvePlug(node.type, plug, resolved, ignored))
        return MObject();
    host_detail::Value value;
    // A plug that cannot be resolved or read, or that holds no data, reads as a null object, which
    // keep records as "held nothing".
    if (!node.readStored(resolved.path, value) || value.data() == nullptr)
        return MObject();
    return *value.data();
}

// Compares implementation pointers rather than values, so only the object held when the value was
// kept matches; once that object is gone, lock gives null and the entry no longer matches.
bool stillHeld(const KeptPluginValue& kept, const MObject& now) {
    const auto& impl = host_detail::ObjectAccess::impl(now);
    if (kept.heldNothing)
        return impl == nullptr;
    return impl != nullptr && kept.heldThen.lock() == impl;
}

} // namespace

KeptPluginValues& KeptPluginValues::instance() {
    static KeptPluginValues kept;
    return kept;
}

void KeptPluginValues::keep(host_detail::Node& node, const std::string& plug,
                            const PluginDataValue& value) {
    const MObject held = storedData(node, plug);
    const auto& impl = host_detail::ObjectAccess::impl(held);
    values.push_back({node.shared(), plug, value, impl == nullptr, impl});
}

std::vector<const KeptPluginValue*>
KeptPluginValues::valuesOf(const host_detail::Node& node) const {
    std::vector<const KeptPluginValue*> out;
    for (const KeptPluginValue& kept : values) {
        // A node that no longer exists locks to null and matches no node, so its entries are
        // skipped here but never removed.
        if (kept.node.lock().get() == &node && stillHeld(kept, storedData(node, kept.plug)))
            out.push_back(&kept);
    }
    return out;
}

} // namespace host_scenefile
