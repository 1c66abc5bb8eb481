#pragma once

// Which geometry override creator serves which draw classification, and which plug-in
// registered it (unloading a plug-in removes the creators it left, with their overrides).

#include <maya/MDrawRegistry.h>

#include <memory>
#include <string>
#include <vector>

namespace host_detail {
class NodeType;
class PluginImpl;
} // namespace host_detail

namespace host_viewport {

struct OverrideCreatorRecord {
    std::string classification;
    std::string registrant;
    MHWRender::MDrawRegistry::GeometryOverrideCreator creator = nullptr;
    const host_detail::PluginImpl* plugin = nullptr;
};

class DrawRegistry {
public:
    static DrawRegistry& instance();

    // The creator for a node type's draw classification (a classification may list several,
    // separated by colons: the first one with a creator wins), or null.
    const OverrideCreatorRecord* creatorFor(const host_detail::NodeType& type) const;
    const OverrideCreatorRecord* find(const std::string& classification) const;
    MStatus add(const OverrideCreatorRecord& record);
    // Deletes the overrides the creator made, then forgets it.
    MStatus remove(const std::string& classification, const std::string& registrant);
    // Removes (as remove does) every creator the plug-in registered; answers their
    // classifications.
    std::vector<std::string> removeCreatorsOf(const host_detail::PluginImpl* plugin);
    std::vector<const OverrideCreatorRecord*> creators() const;

private:
    DrawRegistry() = default;
    std::vector<std::unique_ptr<OverrideCreatorRecord>> records;
};

} // namespace host_viewport
