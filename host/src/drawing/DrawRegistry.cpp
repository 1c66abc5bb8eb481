/*
 * Keeps the geometry override creators that plug-ins register, one per draw classification, and
 * finds one for a node type by its classification. MDrawRegistry's calls forward here, and each
 * record is tagged with the plug-in whose entry point is running. Removing a record first has
 * ShapeOverrides forget the overrides made by its creator, and removeCreatorsOf uses that to clear
 * everything one plug-in registered.
 */
#include "DrawRegistry.h"

#include "ShapeOverrides.h"

#include "../graph/NodeType.h"
#include "../plugins/PluginLoader.h"

#include <algorithm>

namespace host_viewport {

DrawRegistry& DrawRegistry::instance() {
    static DrawRegistry registry;
    return registry;
}

const OverrideCreatorRecord* DrawRegistry::find(const std::string& classification) const {
    for (const auto& record : records) {
        if (record->classification == classification)
            return record.get();
    }
    return nullptr;
}

// Tries each colon-separated part of the classification in order and takes the first one
// registered; e.g. for "a:b" with only "b" registered, "a" misses and then "b" matches.
const OverrideCreatorRecord* DrawRegistry::creatorFor(const host_detail::NodeType& type) const {
    if (records.empty() || type.classification.empty())
        return nullptr;
    const std::string& classification = type.classification;
    std::size_t start = 0;
    // The bound is <= so that the last part, which ends at the string's end, is tried; start then
    // passes size and the loop stops.
    while (start <= classification.size()) {
        const std::size_t end = std::min(classification.find(':', start), classification.size());
        if (const OverrideCreatorRecord* record = find(classification.substr(start, end - start)))
            return record;
        start = end + 1;
    }
    return nullptr;
}

MStatus DrawRegistry::add(const OverrideCreatorRecord& record) {
    if (record.creator == nullptr)
        return MStatus(MS::kFailure, "the geometry override creator is null");
    if (record.classification.empty())
        return MStatus(MS::kFailure, "the draw classification is empty");
    // Classifications are unique whatever the registrant, so the first match in creatorFor is the
    // only one.
    if (find(record.classification) != nullptr)
        return MStatus(MS::kFailure,
                       MString("the draw classification already has a geometry override: ") +
                           record.classification.c_str());
    // Records are held by pointer, so the addresses handed to callers and to ShapeOverrides stay
    // valid as the vector grows.
    records.push_back(std::make_unique<OverrideCreatorRecord>(record));
    return MS::kSuccess;
}

MStatus DrawRegistry::remove(const std::string& classification, const std::string& registrant) {
    const auto it = std::find_if(records.begin(), records.end(), [&](const auto& record) {
        return record->classification == classification && record->registrant == registrant;
    });
    if (it == records.end())
        return MStatus(MS::kFailure, MString("no geometry override is registered for ") +
                                         classification.c_str() + " by " + registrant.c_str());
    // The overrides run the creator's code: they go before it does.
    ShapeOverrides::instance().forgetCreator(it->get());
    records.erase(it);
    return MS::kSuccess;
}

std::vector<std::string> DrawRegistry::removeCreatorsOf(const host_detail::PluginImpl* plugin) {
    std::vector<std::string> removed;
    // Classifications are collected first because remove erases from records; a null plugin
    // removes nothing.
    for (const OverrideCreatorRecord* record : creators()) {
        if (record->plugin == plugin && plugin != nullptr)
            removed.push_back(record->classification);
    }
    for (const std::string& classification : removed)
        remove(classification, find(classification)->registrant);
    return removed;
}

std::vector<const OverrideCreatorRecord*> DrawRegistry::creators() const {
    std::vector<const OverrideCreatorRecord*> out;
    for (const auto& record : records)
        out.push_back(record.get());
    return out;
}

} // namespace host_viewport

namespace MHWRender {

MStatus MDrawRegistry::registerGeometryOverrideCreator(const MString& drawDbClassification,
                                                       const MString& registrantId,
                                                       GeometryOverrideCreator creator) {
    host_viewport::OverrideCreatorRecord record;
    record.classification = drawDbClassification.str();
    record.registrant = registrantId.str();
    record.creator = creator;
    // The record's plugin is whatever pluginInEntryPoint reports, and removeCreatorsOf matches
    // records on it.
    record.plugin = host_plugins::pluginInEntryPoint();
    return host_viewport::DrawRegistry::instance().add(record);
}

MStatus MDrawRegistry::deregisterGeometryOverrideCreator(const MString& drawDbClassification,
                                                         const MString& registrantId) {
    return host_viewport::DrawRegistry::instance().remove(drawDbClassification.str(),
                                                          registrantId.str());
}

} // namespace MHWRender
