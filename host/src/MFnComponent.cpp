/*
 * Implements the component function sets over ComponentImpl records, each holding a list of
 * integer elements, an optional list of per-element weights, a kind and a complete flag.
 * MFnSingleIndexedComponent::create makes a new record and binds it. addElement, addElements and
 * setCompleteData then fill the record, and the MFnComponent getters read it. Weights stay empty
 * until the first setWeight call. Each method that grows or resets the element list keeps the
 * weight list either empty or the same length as the elements.
 */
#include <maya/MFnComponent.h>
#include <maya/MFnSingleIndexedComponent.h>

#include "graph/ComponentImpl.h"

#include <memory>
#include <numeric>

using host_detail::ComponentImpl;
using host_detail::componentOf;

namespace {
// Writes a status only when the caller passed a pointer.
void report(MStatus* status, const MStatus& value) {
    if (status != nullptr)
        *status = value;
}
const MStatus kNoComponent(MS::kInvalidParameter, "no component");
} // namespace

MFnComponent::MFnComponent(const MObject& object, MStatus* status) {
    report(status, setObject(object));
}

int MFnComponent::elementCount(MStatus* status) const {
    const ComponentImpl* component = componentOf(obj);
    report(status, component != nullptr ? MStatus() : kNoComponent);
    // An unbound function set counts zero elements.
    return component != nullptr ? static_cast<int>(component->elements.size()) : 0;
}

MFn::Type MFnComponent::componentType(MStatus* status) const {
    const ComponentImpl* component = componentOf(obj);
    report(status, component != nullptr ? MStatus() : kNoComponent);
    return component != nullptr ? component->kind : MFn::kInvalid;
}

bool MFnComponent::hasWeights(MStatus* status) const {
    const ComponentImpl* component = componentOf(obj);
    report(status, component != nullptr ? MStatus() : kNoComponent);
    return component != nullptr && !component->weights.empty();
}

// Indices out of range fail. An index in range with no stored weights returns the default MWeight.
// A stored weight comes back as its influence, with a second value of 0.
MWeight MFnComponent::weight(int index, MStatus* status) const {
    const ComponentImpl* component = componentOf(obj);
    if (component == nullptr || index < 0 ||
        static_cast<std::size_t>(index) >= component->elements.size()) {
        report(status, MStatus(MS::kInvalidParameter, "no element with that index"));
        return MWeight();
    }
    report(status, MS::kSuccess);
    if (component->weights.empty())
        return MWeight();
    return MWeight(component->weights[static_cast<std::size_t>(index)], 0.0F);
}

MStatus MFnComponent::setWeight(int index, const MWeight& weight) {
    ComponentImpl* component = componentOf(obj);
    if (component == nullptr || index < 0 ||
        static_cast<std::size_t>(index) >= component->elements.size())
        return MStatus(MS::kInvalidParameter, "no element with that index");
    // The first explicit weight fills every element with 1.0, e.g. three elements and setWeight(1,
    // w) give {1.0, w.influence(), 1.0}.
    if (component->weights.empty())
        component->weights.assign(component->elements.size(), 1.0F);
    component->weights[static_cast<std::size_t>(index)] = weight.influence();
    return MS::kSuccess;
}

bool MFnComponent::isComplete(MStatus* status) const {
    const ComponentImpl* component = componentOf(obj);
    report(status, component != nullptr ? MStatus() : kNoComponent);
    return component != nullptr && component->complete;
}

// Sets the flag without touching the element list.
MStatus MFnComponent::setComplete(bool complete) {
    ComponentImpl* component = componentOf(obj);
    if (component == nullptr)
        return kNoComponent;
    component->complete = complete;
    return MS::kSuccess;
}

MFnSingleIndexedComponent::MFnSingleIndexedComponent(const MObject& object, MStatus* status) {
    report(status, setObject(object));
}

MObject MFnSingleIndexedComponent::create(MFn::Type componentType, MStatus* status) {
    // Only kinds whose parent chain reaches kSingleIndexedComponent pass, e.g. kMeshVertComponent
    // is accepted and kComponent is rejected.
    if (!host_detail::isKindOf(componentType, MFn::kSingleIndexedComponent)) {
        report(status, MStatus(MS::kInvalidParameter, "not a single-indexed component kind"));
        return MObject();
    }
    obj = host_detail::ObjectAccess::wrap(std::make_shared<ComponentImpl>(componentType));
    report(status, MS::kSuccess);
    return obj;
}

MStatus MFnSingleIndexedComponent::addElement(int element) {
    ComponentImpl* component = componentOf(obj);
    if (component == nullptr)
        return kNoComponent;
    // Duplicates are kept as given, and any addition clears the complete flag.
    component->elements.push_back(element);
    component->complete = false;
    if (!component->weights.empty())
        component->weights.push_back(1.0F);
    return MS::kSuccess;
}

MStatus MFnSingleIndexedComponent::addElements(const MIntArray& elements) {
    ComponentImpl* component = componentOf(obj);
    if (component == nullptr)
        return kNoComponent;
    component->elements.insert(component->elements.end(), elements.begin(), elements.end());
    // An empty array leaves the complete flag as it was; a non-empty one clears it.
    component->complete = component->complete && elements.length() == 0;
    if (!component->weights.empty())
        component->weights.resize(component->elements.size(), 1.0F);
    return MS::kSuccess;
}

int MFnSingleIndexedComponent::element(int index, MStatus* status) const {
    const ComponentImpl* component = componentOf(obj);
    if (component == nullptr || index < 0 ||
        static_cast<std::size_t>(index) >= component->elements.size()) {
        report(status, MStatus(MS::kInvalidParameter, "no element with that index"));
        // -1 marks a bad index, alongside the failed status.
        return -1;
    }
    report(status, MS::kSuccess);
    return component->elements[static_cast<std::size_t>(index)];
}

MStatus MFnSingleIndexedComponent::getElements(MIntArray& elements) const {
    const ComponentImpl* component = componentOf(obj);
    if (component == nullptr)
        return kNoComponent;
    elements = MIntArray(component->elements.data(),
                         static_cast<unsigned int>(component->elements.size()));
    return MS::kSuccess;
}

// Rewrites the elements as 0 to numElements-1, e.g. 3 gives {0, 1, 2}, and drops all weights; 0
// leaves an empty but complete component.
MStatus MFnSingleIndexedComponent::setCompleteData(int numElements) {
    ComponentImpl* component = componentOf(obj);
    if (component == nullptr)
        return kNoComponent;
    if (numElements < 0)
        return MStatus(MS::kInvalidParameter, "negative element count");
    component->elements.resize(static_cast<std::size_t>(numElements));
    std::iota(component->elements.begin(), component->elements.end(), 0);
    component->weights.clear();
    component->complete = true;
    return MS::kSuccess;
}

MStatus MFnSingleIndexedComponent::getCompleteData(int& numElements) const {
    const ComponentImpl* component = componentOf(obj);
    if (component == nullptr)
        return kNoComponent;
    // Relies only on the complete flag, so after setComplete(true) on any element list the count
    // is simply that list's length.
    if (!component->complete)
        return MStatus(MS::kFailure, "component is not complete");
    numElements = static_cast<int>(component->elements.size());
    return MS::kSuccess;
}
