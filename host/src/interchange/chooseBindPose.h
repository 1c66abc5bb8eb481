#pragma once

// Where a skinned mesh was bound. With a bone's offset O (mesh space to bone space) and the
// bone node's world matrix W as the file is posed, K = O * W (host row-vector order) is the
// mesh's world matrix at bind for that bone. Many formats place the skinned mesh's node
// elsewhere (its transform is not part of the skin), so the bind is taken from the bones:
// when every weighted bone's K agrees, the file is at its bind pose and K is the mesh's world
// matrix; when they disagree the file is posed away from its bind pose, and the mesh's own
// node world matrix is taken, the joints then going where the offsets put them.

#include <maya/MMatrix.h>

#include <vector>

namespace host_interchange {

struct BindPoseChoice {
    MMatrix meshWorld;  // the mesh's world matrix at bind (G)
    bool posed = false; // the bones' K disagree: the bind comes from the offsets alone
};

// Matrices agree when each element differs by at most tolerance times the larger of 1 and the
// largest magnitude among the first matrix's elements (files scale by 100 and more).
bool matricesAgree(const MMatrix& a, const MMatrix& b, double tolerance);

constexpr double kBindPoseTolerance = 1e-4;

// boneBindWorlds: K of each weighted bone that has a node; meshNodeWorld: the world matrix
// of the node that holds the mesh, used when no K is known or they disagree.
BindPoseChoice chooseBindPose(const std::vector<MMatrix>& boneBindWorlds,
                              const MMatrix& meshNodeWorld, double tolerance = kBindPoseTolerance);

} // namespace host_interchange
