#include "core/FlushUpdates.h"
#include "core/SelectionWeight.h"
#include "core/SkinLayer.h"
#include "core/SkinLayerManager.h"
#include "core/paintcontext/SurfaceNeighbourPointCloud.h"
#include "core/paintcontext/brushHandler.h"

#include <memory>

void floodPaint(SkinLayer& layer, std::int32_t target, const PaintModeSettings& settings,
                LayerWeightsChange& change) {
    SkinLayerManager& manager = layer.getManager();
    FlushUpdates scope(manager);
    auto cloud = std::make_shared<SurfaceNeighbourPointCloud>();
    cloud->init(manager.getInputMesh());
    SelectionWeight selection;
    selection.init(manager.getTargetMesh());

    BrushHandler handler;
    handler.startTool(manager, cloud);
    handler.beginStroke(change, settings, layer, target);
    handler.clearStampRange();
    const unsigned int vertexCount = manager.getMeshVertCount();
    // A selection read from a mesh of another size names no vertex of this one.
    if (!selection.allVerts() && selection.weights.size < vertexCount)
        return;
    for (unsigned int vertex = 0; vertex < vertexCount; ++vertex) {
        // The settings' opacity is not applied: the selection weight is the opacity.
        const float weight = selection.vertWeight(vertex);
        if (weight >= 1e-6F)
            handler.setStampVertex(vertex, settings.intensity, weight);
    }
    handler.stamp();
    handler.endStroke();
}
