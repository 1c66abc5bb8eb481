/*
 * Wraps plugin data objects. create builds a new object for a registered type id and binds the
 * function set to it. data and constData find the PluginDataImpl behind the bound object and hand
 * out the MPxData it holds. typeId reads through constData, so it fails and reports in the same
 * way when the object is not plugin data.
 */
#include <maya/MFnPluginData.h>
#include <maya/MPxData.h>

#include "graph/DataImpl.h"

using host_detail::ObjectAccess;
using host_detail::PluginDataImpl;

MFnPluginData::MFnPluginData(const MObject& object, MStatus* status) {
    const MStatus result = setObject(object);
    if (status != nullptr)
        *status = result;
}

MObject MFnPluginData::create(const MTypeId& id, MStatus* status) {
    MObject made = host_detail::makePluginData(id);
    // A null object from makePluginData means no type is registered with the id; the function set
    // then stays bound to its previous object.
    if (made.isNull()) {
        if (status != nullptr)
            *status = MStatus(MS::kInvalidParameter, "no data type registered with that id");
        return MObject();
    }
    obj = made;
    if (status != nullptr)
        *status = MS::kSuccess;
    return obj;
}

MPxData* MFnPluginData::data(MStatus* status) {
    auto* impl = ObjectAccess::as<PluginDataImpl>(obj);
    if (status != nullptr)
        *status = impl != nullptr ? MS::kSuccess : MS::kInvalidParameter;
    return impl != nullptr ? impl->data.get() : nullptr;
}

const MPxData* MFnPluginData::constData(MStatus* status) const {
    const auto* impl = ObjectAccess::as<PluginDataImpl>(obj);
    if (status != nullptr)
        *status = impl != nullptr ? MS::kSuccess : MS::kInvalidParameter;
    return impl != nullptr ? impl->data.get() : nullptr;
}

MTypeId MFnPluginData::typeId(MStatus* status) const {
    const MPxData* value = constData(status);
    return value != nullptr ? value->typeId() : MTypeId();
}
