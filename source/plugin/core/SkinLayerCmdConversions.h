#pragma once

// Texts of the layers command's arguments turned into values. Lists are comma-separated;
// empty items are skipped, as the host's own splitting of a text skips them, and blanks
// around an item are allowed, since scripts often write "0.5, 0.25".

#include <maya/MDoubleArray.h>
#include <maya/MIntArray.h>
#include <maya/MString.h>

#include <cstdint>
#include <string_view>

class MArgDatabase;

namespace Transfer {
class InfluencesMapping;
}

namespace SkinLayerCmd {

// Reads every item as a double. An item that is not a number is stored as NaN and makes the
// answer false, so callers can refuse the text without another pass over it. Weight lists
// of whole meshes come through here, so the text is read in place, without splitting.
bool mStringToDoubleArray(const MString& text, MDoubleArray& values);
bool mStringToDoubleArray(std::string_view text, MDoubleArray& values);

// Items that are base-10 integers are stored at their position; the others stay 0 and make
// the answer false.
bool mStringToIntArray(const MString& text, MIntArray& values);

// "mask" is the mask, "dq" the dual-quaternion weights, a base-10 integer of 0 or more an
// influence's logical index (-2 and -3 name the mask and dq weights too); anything else is
// PAINT_TARGET_UNDEFINED.
std::int32_t strToPaintTarget(std::string_view text);
std::int32_t strToPaintTarget(const MString& text);

// The -vertexTransferMode text as a Transfer::VertexMappingMode; closestPoint when the flag is
// absent or names no other mode.
int getVertexTransferAssociationType(const MArgDatabase& arguments);

// -influencesMapping "source,destination,source,destination,...": each consecutive pair of
// logical indices added in order, a trailing unpaired item ignored; an absent flag gives an
// empty mapping. Items that are no logical index (not an integer, negative, or beyond
// Transfer::MAX_MAPPED_LOGICAL_INFLUENCE) are refused with a StatusException (code 3), leaving
// the mapping unchanged.
void parseInfluencesMapping(const MArgDatabase& arguments, Transfer::InfluencesMapping& mapping);

} // namespace SkinLayerCmd
