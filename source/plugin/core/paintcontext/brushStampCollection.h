#pragma once

// Which vertices one brush stamp touches and how strongly. Both collectors add the touched
// vertices to the stamp range and raise the stroke cache; the settings are the stroke's own
// (copied when it began), so intensity, opacity, shape and radius hold for the whole stroke.

#include "core/paintcontext/PaintModeSettings.h"
#include "core/paintcontext/StrokeCache.h"
#include "core/paintcontext/VectorMath.h"

#include <cstddef>
#include <cstdint>

class SelectionWeight;
class SurfaceNeighbourPointCloud;
class VertexRange;

// The brush falloff at t in [0, 1] (0 at the centre, 1 at the rim): solid 1, smooth
// 0.5 + 0.5 cos(pi t), gaussian e^-(pi t)^2; unknown shapes are solid.
float brushOpacity(std::int32_t shape, double t);
// The same at a squared distance from the centre of a brush of that radius.
float brushOpacity(std::int32_t shape, double squaredDistance, double radius);
// Relative radius of the inner guide circle the paint tool draws: 0.66 smooth, 0.33 gaussian,
// 0 otherwise.
double calcIntermediateBrushRadius(std::int32_t shape);

// Screen projection: every vertex inside the cone, hidden and back-facing ones included.
// positions: x, y, z per vertex, vertexCount vertices (at most the stroke cache's size).
void collectBrushStampVerticesScreenMode(VertexRange& range, StrokeCache& cache,
                                         const PaintModeSettings& settings,
                                         const SelectionWeight& selection,
                                         const VectorMath::ConicalFrustum& frustum,
                                         const float* positions, std::size_t vertexCount);

// Surface projection: the vertices within the settings' brushRadius of the centre that are
// connected to a seed through such vertices. A smooth or sharpen stroke adds every painted
// vertex to the range; other strokes only those whose cache entries rose.
void collectBrushStampVerticesSurfaceMode(VertexRange& range, StrokeCache& cache,
                                          const PaintModeSettings& settings, bool smoothOrSharpen,
                                          const SelectionWeight& selection,
                                          SurfaceNeighbourPointCloud& cloud, const int* seeds,
                                          std::uint64_t seedCount, const VectorMath::vector& centre,
                                          const float* positions, std::size_t vertexCount);
