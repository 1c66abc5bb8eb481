#pragma once

// Draws the display shape (MeshDisplayNode) in the view: the painted mesh's edges as a line
// item and its triangles as a triangle item coloured per vertex with the weight colours of the
// painted layer (LayersDisplay), optionally only the selected part of the mesh, and the paint
// tool's on-screen help. Everything is drawn from the plug-in's mesh cache, which the shape's
// compute refreshes at the start of every update (updateDG).

#include "core/paintcontext/MeshSelectionCache.h"

#include <maya/MPxGeometryOverride.h>

#include <cstdint>

class LayersDisplay;

class MeshDisplayDrawOverride : public MHWRender::MPxGeometryOverride {
public:
    static constexpr const char* REGISTRANT_ID = "Vardel2";
    static constexpr const char* WIREFRAME_ITEM = "Vardel2preview_wireframe";
    static constexpr const char* FACES_ITEM = "Vardel2preview_faces";

    static MHWRender::MPxGeometryOverride* creator(const MObject& obj);
    explicit MeshDisplayDrawOverride(const MObject& obj);

    MHWRender::DrawAPI supportedDrawAPIs() const override;
    bool hasUIDrawables() const override;
    void updateDG() override;
    bool isStreamDirty(const MHWRender::MVertexBufferDescriptor& descriptor) override;
    void updateRenderItems(const MDagPath& path, MHWRender::MRenderItemList& list) override;
    void addUIDrawables(const MDagPath& path, MHWRender::MUIDrawManager& drawManager,
                        const MHWRender::MFrameContext& frameContext) override;
    void populateGeometry(const MHWRender::MGeometryRequirements& requirements,
                          const MHWRender::MRenderItemList& renderItems,
                          MHWRender::MGeometry& data) override;
    void cleanUp() override;

private:
    // Which topology the index buffers were last filled from: the whole mesh or the selected
    // part, at which version of it.
    struct IndexSource {
        bool selectedPart = false;
        std::uint64_t version = 0;

        bool operator==(const IndexSource& o) const {
            return selectedPart == o.selectedPart && version == o.version;
        }
    };

    void populateGeometryFromMesh(const MHWRender::MGeometryRequirements& requirements,
                                  const MHWRender::MRenderItemList& renderItems,
                                  MHWRender::MGeometry& data, const LayersDisplay& display,
                                  const MeshTopology& topology, bool fillIndices);

    MeshSelectionCache selectionCache;
    IndexSource indexSource;
    // Index buffers are filled at the next populate: none was filled yet, or an item was added.
    bool indicesNeeded = true;
};
