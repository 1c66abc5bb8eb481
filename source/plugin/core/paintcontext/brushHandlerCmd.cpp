/*
 * Implements the script stroke command on top of one process-wide ScriptStroke, which keeps the
 * brush handler, the undo record and the skin cluster handle between invocations. "-beginStroke"
 * finds the layer manager of the first object, builds a neighbour table from its input mesh,
 * starts the handler and shares a new undo record with this command object. Each "-stamp" checks
 * that the objects still belong to that stroke's skin cluster and unchanged mesh, parses "-verts"
 * and stamps on the surface around them. "-endStroke" only tells the handler the stroke ended.
 */
#include "core/paintcontext/brushHandlerCmd.h"

#include "core/LayerWeightsChange.h"
#include "core/SelectionWeight.h"
#include "core/SkinLayer.h"
#include "core/SkinLayerManager.h"
#include "core/paintcontext/PaintSettings.h"
#include "core/paintcontext/SurfaceNeighbourPointCloud.h"
#include "core/paintcontext/brushHandler.h"

#include <maya/MArgDatabase.h>
#include <maya/MFnMesh.h>
#include <maya/MGlobal.h>
#include <maya/MObjectHandle.h>
#include <maya/MSelectionList.h>
#include <maya/MString.h>

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Printed by reportApiError together with the line of the failing call.
constexpr const char* SOURCE_PATH = "source/plugin/core/paintcontext/brushHandlerCmd";

constexpr const char* BEGIN_STROKE = "-bst";
constexpr const char* END_STROKE = "-est";
constexpr const char* STAMP = "-stm";
constexpr const char* VERTS = "-vts";

// Writes where a host call failed and the host's own text to the error stream, and returns
// the status.
MStatus reportApiError(const MStatus& status, int line) {
    std::fprintf(stderr, "\nAPI error detected in %s at line %d\n", SOURCE_PATH, line);
    std::fflush(stderr);
    status.perror("");
    return status;
}

// __LINE__ expands where the macro is used, so the report names the failing call's line, and the
// caller returns the host's own failing status.
#define RETURN_REPORTED_ON_FAILURE(expression)                                                     \
    do {                                                                                           \
        const MStatus reportedStatus_ = (expression);                                              \
        if (!reportedStatus_)                                                                      \
            return reportApiError(reportedStatus_, __LINE__);                                      \
    } while (false)

MStatus failure(const std::string& text) {
    return MStatus(MS::kFailure, MString(text.c_str()));
}

// The stroke in progress: the handler with the stroke's neighbour table, the undo record the
// stamps write into, and the skin cluster of the stroke's manager (a manager made at the same
// address for another skin cluster must not be mistaken for it).
struct ScriptStroke {
    BrushHandler handler;
    std::shared_ptr<LayerWeightsChange> change;
    MObjectHandle skinCluster;
    bool begun = false;

    // The pointer match alone is not enough, because a manager made later may reuse the address;
    // the live handle must also name that manager's skin cluster.
    bool isStrokeOf(const SkinLayerManager& manager) const {
        return begun && handler.getManager() == &manager && skinCluster.isAlive() &&
               skinCluster.object() == manager.getSkinCluster();
    }
};

// A function-local static: every invocation of the command sees the same stroke, built on first
// use.
ScriptStroke& scriptStroke() {
    static ScriptStroke stroke;
    return stroke;
}

// The manager of the first command object, through its layer data node.
MStatus findManager(const MArgDatabase& arguments, SkinLayerManager*& manager) {
    manager = nullptr;
    MSelectionList objects;
    RETURN_REPORTED_ON_FAILURE(arguments.getObjects(objects));
    MObject node;
    // Only the first object counts. If it has no dependency node, manager stays null and the
    // failure below is returned.
    if (objects.length() > 0 && objects.getDependNode(0, node))
        manager = SkinLayerManager::findManager(node);
    if (manager == nullptr)
        return failure("no layer data found for the objects given");
    return MS::kSuccess;
}

// Strips only spaces and tabs; an all-blank piece comes back empty.
std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The integer pieces of a comma-separated list, in order; other pieces are ignored. A piece
// naming no vertex of the mesh refuses the whole list.
MStatus readVertices(const MString& text, unsigned int vertexCount, std::vector<int>& vertices) {
    vertices.clear();
    const std::string_view all(text.asChar(), text.length());
    std::size_t start = 0;
    // The `<=` makes text after the last comma a piece too, so empty text or a trailing comma
    // yields one empty piece, which is skipped. Example: "3, x,7,3a" gives 3 and 7, because "x"
    // fails to parse and "3a" leaves characters unread. "-1", a number at least vertexCount, or
    // one too big for long long refuses the whole list.
    while (start <= all.size()) {
        std::size_t end = all.find(',', start);
        if (end == std::string_view::npos)
            end = all.size();
        const std::string_view piece = trimmed(all.substr(start, end - start));
        start = end + 1;
        long long value = 0;
        const auto parsed = std::from_chars(piece.data(), piece.data() + piece.size(), value);
        if (piece.empty() || parsed.ec == std::errc::invalid_argument ||
            parsed.ptr != piece.data() + piece.size())
            continue;
        if (parsed.ec != std::errc() || value < 0 || value >= vertexCount)
            return MStatus(MS::kInvalidParameter,
                           MString(("-verts: the mesh has no vertex " + std::string(piece) +
                                    " (it has " + std::to_string(vertexCount) + " vertices)")
                                       .c_str()));
        vertices.push_back(static_cast<int>(value));
    }
    return MS::kSuccess;
}

} // namespace

void* BrushHandlerCmd::creator() {
    return new BrushHandlerCmd();
}

MSyntax BrushHandlerCmd::syntaxCreator() {
    MSyntax syntax;
    // No default to the selection, so a call without objects fails in findManager.
    syntax.setObjectType(MSyntax::kSelectionList, 0);
    syntax.useSelectionAsDefault(false);
    syntax.addFlag(BEGIN_STROKE, "-beginStroke");
    syntax.addFlag(END_STROKE, "-endStroke");
    syntax.addFlag(STAMP, "-stamp");
    syntax.addFlag(VERTS, "-verts", MSyntax::kString);
    return syntax;
}

// Dropping the stroke's references leaves the undo record alive in any command object still
// holding it.
void BrushHandlerCmd::forgetStroke() {
    scriptStroke() = ScriptStroke();
}

MStatus BrushHandlerCmd::doIt(const MArgList& args) {
    MStatus status;
    const MArgDatabase arguments(syntax(), args, &status);
    RETURN_REPORTED_ON_FAILURE(status);
    // When several flags are given, begin wins over end, and end over stamp.
    if (arguments.isFlagSet(BEGIN_STROKE))
        return beginStroke(arguments);
    if (arguments.isFlagSet(END_STROKE)) {
        // Runs even when no stroke was begun; begun is left as it was.
        scriptStroke().handler.endStroke();
        return MS::kSuccess;
    }
    if (arguments.isFlagSet(STAMP))
        return stamp(arguments);
    return MStatus(MS::kInvalidParameter, "one of -beginStroke, -endStroke or -stamp is needed");
}

MStatus BrushHandlerCmd::beginStroke(const MArgDatabase& arguments) {
    // Whatever happens below, the stroke before is over: stamps after a failed begin paint
    // nothing.
    forgetStroke();
    SkinLayerManager* manager = nullptr;
    const MStatus found = findManager(arguments, manager);
    if (!found)
        return found;
    SkinLayer* layer = manager->getCurrentLayer();
    if (layer == nullptr)
        return failure("the layer data has no current layer to paint");
    // The next mix would replace what a stroke paints on a group's influences or
    // dual-quaternion weights with the mix of its layers.
    if (!layer->getChildren().empty() && layer->getCurrPaintTarget() != PAINT_TARGET_MASK)
        return MStatus(MS::kInvalidParameter,
                       "a group's weights are the mix of its layers; only its mask can be painted");

    auto table = std::make_shared<SurfaceNeighbourPointCloud>();
    // If building the table fails, the handler is never started and the stroke stays forgotten.
    RETURN_REPORTED_ON_FAILURE(table->init(manager->getInputMesh()));
    ScriptStroke& stroke = scriptStroke();
    stroke.handler.startTool(*manager, table);
    // This command object also holds the table, sharing it with the handler.
    neighbours = table;

    // Setting change here is what makes only a begin invocation undoable, and its undo and redo
    // act on everything the stroke's stamps wrote.
    change = std::make_shared<LayerWeightsChange>();
    change->setLayer(*layer);
    const PaintModeSettings settings = PaintSettings::global.variationForInput(false, false);
    stroke.handler.beginStroke(*change, settings);
    stroke.change = change;
    // Remembered so isStrokeOf can reject a later manager at the same address.
    stroke.skinCluster = MObjectHandle(manager->getSkinCluster());
    stroke.begun = true;
    return MS::kSuccess;
}

MStatus BrushHandlerCmd::stamp(const MArgDatabase& arguments) {
    SkinLayerManager* manager = nullptr;
    const MStatus found = findManager(arguments, manager);
    if (!found)
        return found;
    ScriptStroke& stroke = scriptStroke();
    // A warning, not a failure, so a script carries on.
    if (!stroke.begun) {
        MGlobal::displayWarning("vrdl2BrushHandlerCmd: no stroke has begun; nothing stamped");
        return MS::kSuccess;
    }
    // Checked apart from isStrokeOf, which also tests liveness, so a deleted skin cluster gets its
    // own message.
    if (!stroke.skinCluster.isAlive())
        return failure("the stroke's skin cluster no longer exists; begin a new stroke");
    if (!stroke.isStrokeOf(*manager))
        return failure("the objects belong to another skin cluster than the stroke's");

    MStatus status;
    MFnMesh mesh(manager->getTargetMesh(), &status);
    RETURN_REPORTED_ON_FAILURE(status);
    const int vertexCount = mesh.numVertices(&status);
    RETURN_REPORTED_ON_FAILURE(status);
    // A mesh whose vertex count no longer matches the layer data is refused, so the indices
    // checked below against vertexCount are also indices of the layer data.
    if (vertexCount < 0 || static_cast<unsigned int>(vertexCount) != manager->getMeshVertCount())
        return failure("the painted mesh no longer has the vertices of the layer data");

    MString text;
    // Without -verts the text stays empty, no vertex is read, and the stamp returns success having
    // painted nothing.
    if (arguments.isFlagSet(VERTS))
        RETURN_REPORTED_ON_FAILURE(arguments.getFlagArgument(VERTS, 0, text));
    std::vector<int> vertices;
    status = readVertices(text, static_cast<unsigned int>(vertexCount), vertices);
    if (!status)
        return status;
    if (vertices.empty())
        return MS::kSuccess;

    SelectionWeight selection;
    selection.init(manager->getTargetMesh());
    const float* positions = mesh.getRawPoints(&status);
    RETURN_REPORTED_ON_FAILURE(status);

    BrushHandler::StampInput input;
    input.projectionMode = BRUSH_PROJECTION_SURFACE;
    input.decideMirrorSide = true;
    // The first listed vertex is the centre of the brush sphere; every listed vertex seeds the
    // surface walk.
    input.centre = VectorMath::vector::fromArray(positions, static_cast<std::size_t>(vertices[0]));
    input.seeds = vertices.data();
    input.seedCount = vertices.size();
    // Fills the handler's stamp range and raises its stroke cache; stamp() then paints that range.
    stroke.handler.collectStampRange(positions, static_cast<std::size_t>(vertexCount), input,
                                     selection);
    stroke.handler.stamp();
    return MS::kSuccess;
}

MStatus BrushHandlerCmd::undoIt() {
    // Only a begin invocation has a record; stamp and end invocations are not undoable, so this
    // does nothing for them.
    if (change != nullptr)
        change->undo();
    return MS::kSuccess;
}

MStatus BrushHandlerCmd::redoIt() {
    if (change != nullptr)
        change->redo();
    return MS::kSuccess;
}
