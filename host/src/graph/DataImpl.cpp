/*
 * Implements the bookkeeping of the plug-in data wrapper and the factories that wrap data values
 * into MObjects. PluginDataImpl keeps its type record's live-value count in step with its own
 * lifetime. clone makes a fresh instance through the type's creator before copying the value into
 * it.
 */
#include "DataImpl.h"

#include "Registry.h"

namespace host_detail {

PluginDataImpl::PluginDataImpl(DataTypeRecord& record, MPxData* data) : record(record), data(data) {
    ++record.liveValues;
}

PluginDataImpl::~PluginDataImpl() {
    // The plug-in's value is destroyed before the count drops, so once the count reaches zero none
    // of this type's values remain.
    data.reset();
    --record.liveValues;
}

std::shared_ptr<DataImpl> PluginDataImpl::clone() const {
    MPxData* copy = static_cast<MPxData*>(record.creator());
    if (copy == nullptr)
        return nullptr;
    auto result = std::make_shared<PluginDataImpl>(record, copy);
    copy->copy(*data);
    return result;
}

MObject makeStringData(const MString& value) {
    return ObjectAccess::wrap(std::make_shared<StringDataImpl>(value));
}

MObject makeMatrixData(const MMatrix& value) {
    return ObjectAccess::wrap(std::make_shared<MatrixDataImpl>(value));
}

MObject makePluginData(const MTypeId& id) {
    DataTypeRecord* record = Registry::instance().findDataType(id);
    if (record == nullptr)
        return MObject();
    MPxData* data = static_cast<MPxData*>(record->creator());
    if (data == nullptr)
        return MObject();
    return ObjectAccess::wrap(std::make_shared<PluginDataImpl>(*record, data));
}

MObject cloneData(const MObject& object) {
    const DataImpl* data = dataOf(object);
    if (data == nullptr)
        return object;
    return ObjectAccess::wrap(data->clone());
}

} // namespace host_detail
