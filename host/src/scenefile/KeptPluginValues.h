#pragma once

// Plug-in values that a load could not hand to their data type (the type is missing, or its
// read failed). Loading never loses data it cannot apply: each is kept with its node and plug,
// in the form it came in, and the next save writes it back unchanged, for as long as the
// plug still holds what it held after the load (a new value written since replaces it).

#include "SceneDocument.h"

#include <maya/MObject.h>

#include <memory>
#include <string>
#include <vector>

namespace host_detail {
class Node;
class ObjectImpl;
} // namespace host_detail

namespace host_scenefile {

struct KeptPluginValue {
    std::weak_ptr<host_detail::Node> node;
    std::string plug;
    PluginDataValue value;
    // What the plug held when the value was kept; weak, so that keeping a value never keeps
    // a plug-in's data object (and with it the plug-in) alive.
    bool heldNothing = true;
    std::weak_ptr<host_detail::ObjectImpl> heldThen;
};

class KeptPluginValues {
public:
    static KeptPluginValues& instance();

    void keep(host_detail::Node& node, const std::string& plug, const PluginDataValue& value);
    // The kept values of the node that still stand for what its plugs hold.
    std::vector<const KeptPluginValue*> valuesOf(const host_detail::Node& node) const;
    void clear() { values.clear(); }
    void swap(std::vector<KeptPluginValue>& other) { values.swap(other); }

private:
    std::vector<KeptPluginValue> values;
};

} // namespace host_scenefile
