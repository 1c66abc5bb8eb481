/*
 * Builds and edits numeric attributes of two kinds: single attributes with a numeric type and
 * per-slot doubles for their default, and compound attributes that group two or three free single
 * children under a tuple type. Both kinds are Attribute records reached through attributeOf. Each
 * create wraps its record and attaches it to the function set, so the setters and getters after it
 * act on whichever attribute was created or bound last. A compound claims its children by setting
 * their parent pointer, which the compound create checks. Defaults and limits are kept as doubles
 * whatever the numeric type.
 */
#include <maya/MFnNumericAttribute.h>

#include "graph/Attribute.h"

#include <memory>

using host_detail::Attribute;
using host_detail::attributeOf;
using host_detail::AttrKind;
using host_detail::ObjectAccess;

MFnNumericAttribute::MFnNumericAttribute(const MObject& object, MStatus* status) {
    const MStatus result = setObject(object);
    if (status != nullptr)
        *status = result;
}

// A compound numeric record is bound here directly; any other object goes to
// MFnAttribute::setObject, which accepts or rejects it.
MStatus MFnNumericAttribute::setObject(const MObject& object) {
    const Attribute* attr = attributeOf(object);
    if (attr != nullptr && attr->kind == AttrKind::kNumericCompound) {
        obj = object;
        return MS::kSuccess;
    }
    return MFnAttribute::setObject(object);
}

MObject MFnNumericAttribute::create(const MString& fullName, const MString& briefName,
                                    MFnNumericData::Type unitType, double defaultValue,
                                    MStatus* status) {
    // valueCount is zero for kInvalid, kLast and kAddr, so those types are refused along with an
    // empty long name, and a null object is returned.
    if (MFnNumericData::valueCount(unitType) == 0 || fullName.length() == 0) {
        if (status != nullptr)
            *status = MStatus(MS::kInvalidParameter, "invalid numeric attribute");
        return MObject();
    }
    auto attr = std::make_shared<Attribute>(AttrKind::kNumeric, fullName.str(), briefName.str());
    attr->numericType = unitType;
    // Every default slot gets the same value, so a k3Double created with 1.5 defaults to (1.5,
    // 1.5, 1.5).
    for (double& v : attr->defaultNumeric)
        v = defaultValue;
    return attach(ObjectAccess::wrap(attr), status);
}

namespace {

// Maps a child type and child count to a tuple type: a count of 2 gives the two-value form and any
// other count the three-value form. Short children map to int tuples, and types other than float,
// int and short map to double tuples, so three kDouble children give k3Double.
MFnNumericData::Type tupleOf(MFnNumericData::Type child, unsigned int count) {
    switch (child) {
    case MFnNumericData::kFloat:
        return count == 2 ? MFnNumericData::k2Float : MFnNumericData::k3Float;
    case MFnNumericData::kInt:
    case MFnNumericData::kShort:
        return count == 2 ? MFnNumericData::k2Int : MFnNumericData::k3Int;
    default:
        return count == 2 ? MFnNumericData::k2Double : MFnNumericData::k3Double;
    }
}

} // namespace

// Only the first child's numeric type decides the compound's tuple type; the other children's
// types are not compared with it.
MObject MFnNumericAttribute::create(const MString& fullName, const MString& briefName,
                                    const MObject& child1, const MObject& child2,
                                    const MObject& child3, MStatus* status) {
    std::vector<MObject> children{child1, child2};
    // A null third child makes a two-value compound; the first two children are always included
    // and checked.
    if (!child3.isNull())
        children.push_back(child3);
    for (const MObject& child : children) {
        const Attribute* attr = attributeOf(child);
        // Every child is checked before any is linked, so a refused call leaves all children
        // unchanged; a child that already has a parent or owner is refused.
        if (attr == nullptr || attr->kind != AttrKind::kNumeric || attr->parent != nullptr ||
            attr->owner != nullptr) {
            if (status != nullptr)
                *status =
                    MStatus(MS::kInvalidParameter, "children must be free numeric attributes");
            return MObject();
        }
    }
    auto attr =
        std::make_shared<Attribute>(AttrKind::kNumericCompound, fullName.str(), briefName.str());
    // children.size() is 2 or 3 here; three kFloat children give k3Float.
    attr->numericType =
        tupleOf(attributeOf(child1)->numericType, static_cast<unsigned int>(children.size()));
    for (const MObject& child : children) {
        // The parent pointer marks the child as taken, so passing it to another compound create
        // fails the check above.
        attributeOf(child)->parent = attr.get();
        attr->children.push_back(child);
    }
    return attach(ObjectAccess::wrap(attr), status);
}

// Makes three kDouble children by appending X, Y, Z to the long name and x, y, z to the brief
// name, then groups them; "pos" gives posX, posY, posZ under a k3Double compound.
MObject MFnNumericAttribute::createPoint(const MString& fullName, const MString& briefName,
                                         MStatus* status) {
    MFnNumericAttribute fn;
    const char* axes[] = {"X", "Y", "Z"};
    const char* shortAxes[] = {"x", "y", "z"};
    MObject children[3];
    for (int i = 0; i < 3; ++i)
        children[i] =
            fn.create(fullName + axes[i], briefName + shortAxes[i], MFnNumericData::kDouble, 0.0);
    return create(fullName, briefName, children[0], children[1], children[2], status);
}

// With no bound attribute it returns kInvalid and reports kInvalidParameter.
MFnNumericData::Type MFnNumericAttribute::unitType(MStatus* status) const {
    const Attribute* attr = attributeOf(obj);
    if (status != nullptr)
        *status = attr != nullptr ? MS::kSuccess : MS::kInvalidParameter;
    return attr != nullptr ? attr->numericType : MFnNumericData::kInvalid;
}

namespace {

// On a compound, the i-th value fills every default slot of the i-th child, and values past the
// child count are ignored; setDefault(1, 2) on a three-child compound sets the first two children
// and leaves the third as it was.
MStatus setDefaults(const MObject& object, std::initializer_list<double> values) {
    Attribute* attr = attributeOf(object);
    if (attr == nullptr)
        return MStatus(MS::kInvalidParameter, "no attribute");
    if (attr->kind == AttrKind::kNumericCompound) {
        unsigned int i = 0;
        for (double v : values) {
            if (i < attr->children.size())
                for (double& d : attributeOf(attr->children[i])->defaultNumeric)
                    d = v;
            ++i;
        }
        return MS::kSuccess;
    }
    // On a single attribute the values fill the default slots in order from index 0.
    unsigned int i = 0;
    for (double v : values)
        attr->defaultNumeric[i++] = v;
    // A single value is spread over every slot, as create does, so setDefault(2.0) on a k3Double
    // gives (2, 2, 2).
    if (values.size() == 1)
        for (double& d : attr->defaultNumeric)
            d = *values.begin();
    return MS::kSuccess;
}

} // namespace

MStatus MFnNumericAttribute::setDefault(bool value) {
    return setDefaults(obj, {value ? 1.0 : 0.0});
}
MStatus MFnNumericAttribute::setDefault(int value) {
    return setDefaults(obj, {double(value)});
}
MStatus MFnNumericAttribute::setDefault(float value) {
    return setDefaults(obj, {double(value)});
}
MStatus MFnNumericAttribute::setDefault(double value) {
    return setDefaults(obj, {value});
}
MStatus MFnNumericAttribute::setDefault(double v0, double v1) {
    return setDefaults(obj, {v0, v1});
}
MStatus MFnNumericAttribute::setDefault(double v0, double v1, double v2) {
    return setDefaults(obj, {v0, v1, v2});
}

// Only a single numeric attribute is read, and only its first default slot; a compound gives
// kInvalidParameter.
MStatus MFnNumericAttribute::getDefault(double& value) const {
    const Attribute* attr = attributeOf(obj);
    if (attr == nullptr || attr->kind != AttrKind::kNumeric)
        return MS::kInvalidParameter;
    value = attr->defaultNumeric[0];
    return MS::kSuccess;
}

// Works on both kinds. A compound reports each child's first default slot, with 0.0 for a missing
// third child. A single attribute reports its first three default slots.
MStatus MFnNumericAttribute::getDefault(double& v0, double& v1, double& v2) const {
    const Attribute* attr = attributeOf(obj);
    if (attr == nullptr)
        return MS::kInvalidParameter;
    double* out[] = {&v0, &v1, &v2};
    for (unsigned int i = 0; i < 3; ++i) {
        if (attr->kind == AttrKind::kNumericCompound)
            *out[i] = i < attr->children.size() ? attr->child(i)->defaultNumeric[0] : 0.0;
        else
            *out[i] = attr->defaultNumeric[i];
    }
    return MS::kSuccess;
}

namespace {
// Shared by the four limit setters: the member pointers pick which flag to raise and which value
// to store, so setMin sets hasMin and minValue together. Any attribute kind is accepted.
MStatus setLimit(const MObject& object, bool Attribute::*has, double Attribute::*value, double v) {
    Attribute* attr = attributeOf(object);
    if (attr == nullptr)
        return MStatus(MS::kInvalidParameter, "no attribute");
    attr->*has = true;
    attr->*value = v;
    return MS::kSuccess;
}
} // namespace

MStatus MFnNumericAttribute::setMin(double value) {
    return setLimit(obj, &Attribute::hasMin, &Attribute::minValue, value);
}
MStatus MFnNumericAttribute::setMax(double value) {
    return setLimit(obj, &Attribute::hasMax, &Attribute::maxValue, value);
}
MStatus MFnNumericAttribute::setSoftMin(double value) {
    return setLimit(obj, &Attribute::hasSoftMin, &Attribute::softMinValue, value);
}
MStatus MFnNumericAttribute::setSoftMax(double value) {
    return setLimit(obj, &Attribute::hasSoftMax, &Attribute::softMaxValue, value);
}
bool MFnNumericAttribute::hasMin() const {
    const Attribute* attr = attributeOf(obj);
    return attr != nullptr && attr->hasMin;
}
bool MFnNumericAttribute::hasMax() const {
    const Attribute* attr = attributeOf(obj);
    return attr != nullptr && attr->hasMax;
}
// Returns kFailure when no minimum was set, and then leaves value untouched; getMax works the same
// way.
MStatus MFnNumericAttribute::getMin(double& value) const {
    const Attribute* attr = attributeOf(obj);
    if (attr == nullptr || !attr->hasMin)
        return MS::kFailure;
    value = attr->minValue;
    return MS::kSuccess;
}
MStatus MFnNumericAttribute::getMax(double& value) const {
    const Attribute* attr = attributeOf(obj);
    if (attr == nullptr || !attr->hasMax)
        return MS::kFailure;
    value = attr->maxValue;
    return MS::kSuccess;
}
