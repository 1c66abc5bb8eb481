#pragma once

// `file -export -options TEXT`: name=value pairs separated by ';'. maxInfluences=N keeps each
// vertex's N heaviest influences and renormalizes; weights=float|unorm16|unorm8 picks how
// weights are stored (quantized weights of a vertex sum exactly to the encoding's maximum).

#include <string>

namespace host_interchange {

enum class WeightEncoding { kFloat, kUnorm16, kUnorm8 };

struct ExportOptions {
    unsigned int maxInfluences = 0; // 0: all influences
    WeightEncoding weights = WeightEncoding::kFloat;
};

// Empty on success; otherwise what is wrong with the text.
std::string parseExportOptions(const std::string& text, ExportOptions& out);

} // namespace host_interchange
