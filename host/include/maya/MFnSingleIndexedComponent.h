#pragma once

#include <maya/MFnComponent.h>
#include <maya/MIntArray.h>

// Components addressed by one index per element: mesh vertices, edges and faces.
class MFnSingleIndexedComponent : public MFnComponent {
public:
    MFnSingleIndexedComponent() = default;
    explicit MFnSingleIndexedComponent(const MObject& object, MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kSingleIndexedComponent; }

    // An empty component of that kind (kMeshVertComponent, kMeshEdgeComponent,
    // kMeshPolygonComponent).
    MObject create(MFn::Type componentType, MStatus* status = nullptr);
    MStatus addElement(int element);
    MStatus addElements(const MIntArray& elements);
    int element(int index, MStatus* status = nullptr) const;
    MStatus getElements(MIntArray& elements) const;
    // Makes the component complete over numElements elements (0..numElements-1).
    MStatus setCompleteData(int numElements);
    MStatus getCompleteData(int& numElements) const;
};
