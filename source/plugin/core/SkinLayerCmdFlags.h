/*
 * Gives each flag of the layers command one named constant, so code that queries the parsed
 * arguments, such as getVertexTransferAssociationType and parseInfluencesMapping, names a flag
 * through its constant instead of repeating its literal text. Any code that compares raw argument
 * text with one of these constants must expect the spelling that is stored, short or long.
 */
#pragma once

// Flag names of the layers command. Most constants hold the short name; the three marked
// below hold the long one, which is what scripts of the user interface pass for them. The
// argument parser accepts either name whichever one is stored.

namespace SkinLayerCmd {
namespace FlagNames {

constexpr const char* UNDO_ENABLED = "-ue";
constexpr const char* ADD_LAYER = "-add";
constexpr const char* FORCE_EMPTY = "-fe";
constexpr const char* REMOVE_LAYER = "-rm";
constexpr const char* LAYER_ATTRIBUTES_JSON = "-la";
constexpr const char* NAME = "-n";
constexpr const char* OPACITY = "-o";
constexpr const char* ENABLED = "-e";
constexpr const char* LIST_LAYERS = "-ll";
constexpr const char* LAYER_ID = "-id";
constexpr const char* PARENT = "-p";
constexpr const char* CURRENT_LAYER = "-cl";
constexpr const char* PAINT_TARGET = "-pt";
constexpr const char* HAS_PAINT_TARGET = "-hi";
constexpr const char* LAYER_DATA_ATTACH = "-lda";
constexpr const char* LAYER_DATA_ATTACH_TARGET = "-ldt";
constexpr const char* LAYER_DATA_NODE = "-ldn";
constexpr const char* USED_INFLUENCES = "-usedInfluences";
// Read by parseInfluencesMapping as a single text argument; when the flag is absent the mapping is
// cleared rather than left as it was, and a text that does not parse raises an invalid-parameter
// error.
constexpr const char* INFLUENCES_MAPPING = "-im";
constexpr const char* CONFIGURE_MIRROR_EFFECT = "-cme";
constexpr const char* MIRROR_LAYER_WEIGHTS = "-mlw";
constexpr const char* MIRROR_LAYER_MASK = "-mlm";
constexpr const char* MIRROR_LAYER_DQ = "-mld";
constexpr const char* MIRROR_WIDTH = "-mw";
constexpr const char* MIRROR_AXIS = "-ma";
constexpr const char* MIRROR_DIRECTION = "-md";
constexpr const char* CONFIGURE_MIRROR_MAPPING = "-cmm";
constexpr const char* TRANSFER_SKIN_DATA = "-tsd";
// Read by getVertexTransferAssociationType from argument 0; an absent flag, or an argument that
// cannot be fetched, gives closest point.
constexpr const char* VERTEX_TRANSFER_MODE = "-vtm";
constexpr const char* TRANSPARENCY_TO_MASK = "-ttm";
constexpr const char* MASK_TO_TRANSPARENCY = "-mtt";
constexpr const char* LAYER_INDEX = "-li";
constexpr const char* NUM_CHILDREN = "-nch";
constexpr const char* VERTEX_WEIGHTS = "-w";
constexpr const char* CREATE_WEIGHTS_SNAPSHOT = "-ws";
constexpr const char* VERTEX_COUNT = "-vc";
constexpr const char* INFLUENCE_LIMIT_PER_VERTEX = "-il";
constexpr const char* INFLUENCE_INFO = "-influenceInfo";
constexpr const char* SKIN_CLUSTER_WRITE_MODE = "-skinClusterWriteMode";
constexpr const char* LAYER_MERGE_DOWN = "-lmd";
constexpr const char* PRUNE_WEIGHTS = "-pw";
constexpr const char* PRUNE_MASK = "-plm";
constexpr const char* PRUNE_WEIGHTS_THRESHOLD = "-pwt";
constexpr const char* PRUNE_WEIGHTS_FILTER_THRESHOLD = "-pft";
constexpr const char* VERTEX_SELECTION_WEIGHTS = "-vsw";
constexpr const char* WEIGHTS_BUFFER_SIZE = "-wbs";
constexpr const char* INDEXED_COLOR_INDEX = "-ici";
constexpr const char* INDEXED_COLOR_VALUE = "-icv";
constexpr const char* SUSPEND_UPDATES = "-bu";
constexpr const char* CLIPBOARD = "-cpb";

} // namespace FlagNames
} // namespace SkinLayerCmd
