/*
 * Binds the function set to an existing attribute object, or creates a new message-kind attribute
 * record and attaches it to the function set.
 */
#include <maya/MFnMessageAttribute.h>

#include "graph/Attribute.h"

#include <memory>

MFnMessageAttribute::MFnMessageAttribute(const MObject& object, MStatus* status) {
    const MStatus result = setObject(object);
    if (status != nullptr)
        *status = result;
}

MObject MFnMessageAttribute::create(const MString& fullName, const MString& briefName,
                                    MStatus* status) {
    // An empty long name is refused and a null object is returned; an empty brief name is
    // accepted.
    if (fullName.length() == 0) {
        if (status != nullptr)
            *status = MStatus(MS::kInvalidParameter, "invalid message attribute");
        return MObject();
    }
    auto attr = std::make_shared<host_detail::Attribute>(host_detail::AttrKind::kMessage,
                                                         fullName.str(), briefName.str());
    // The storable flag is cleared before attach hands the wrapped record to the function set.
    attr->storable = false;
    return attach(host_detail::ObjectAccess::wrap(attr), status);
}
