#include "core/transfer/transfer.h"

namespace Transfer {

// The vertex mirror association that a mirror reads is built together with the mirror
// computation; until then a mirror request leaves the layer as it is and records nothing.
void mirrorLayer(SkinLayer& layer, const VertexRange& range, LayerWeightsChange* undo,
                 const MirrorOptions& options) {
    static_cast<void>(layer);
    static_cast<void>(range);
    static_cast<void>(undo);
    static_cast<void>(options);
}

} // namespace Transfer
