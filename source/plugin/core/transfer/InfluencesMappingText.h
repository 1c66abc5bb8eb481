#pragma once

// The two forms in which an influence mapping arrives from outside: the layers command's text
// "0,3,3,0,5,5" and the transfer tool's JSON array [0, 3, 3, 0, 5, 5]. Both are read two
// numbers at a time as (source, destination); a final unpaired number is ignored.

#include "core/transfer/InfluencesMapping.h"

#include <maya/MString.h>

#include <rapidjson/document.h>

namespace Transfer {

// Logical influence indices size lookup tables per layer; a mapping naming a larger one is
// refused rather than allocated.
constexpr unsigned int MAX_MAPPED_LOGICAL_INFLUENCE = 1u << 20;

// Splits at "," and reads each piece with the host's integer conversion. False, leaving the
// mapping unchanged, when a piece is no logical influence index (not an integer, negative, or
// beyond MAX_MAPPED_LOGICAL_INFLUENCE); otherwise the mapping is replaced.
bool influencesMappingFromText(const MString& text, InfluencesMapping& mapping);

// The same from a JSON array of unsigned integers. False, leaving the mapping unchanged, when
// the value is no array or an element is no logical influence index.
bool influencesMappingFromJson(const rapidjson::Value& value, InfluencesMapping& mapping);

} // namespace Transfer
