#include "ViewDrawJson.h"

#include "../script/output.h"

#include <cmath>
#include <cstdio>

namespace host_viewport {

namespace {

using MHWRender::MUIDrawManager;

// Shortest text that reads back as the same double; JSON has no infinities or NaN.
std::string number(double value) {
    return std::isfinite(value) ? host_script::formatValue(value) : "null";
}

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof(escaped), "\\u%04x", c);
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

std::string list(const double* values, unsigned int count) {
    std::string out = "[";
    for (unsigned int i = 0; i < count; ++i)
        out += (i > 0 ? ", " : "") + number(values[i]);
    return out + "]";
}

std::string colour(const MColor& color) {
    const double values[4] = {color.r, color.g, color.b, color.a};
    return list(values, 4);
}

const char* selectabilityName(MUIDrawManager::Selectability selectability) {
    switch (selectability) {
    case MUIDrawManager::kSelectable:
        return "selectable";
    case MUIDrawManager::kNonSelectable:
        return "nonSelectable";
    default:
        return "automatic";
    }
}

const char* lineStyleName(MUIDrawManager::LineStyle style) {
    switch (style) {
    case MUIDrawManager::kDotted:
        return "dotted";
    case MUIDrawManager::kDashed:
        return "dashed";
    case MUIDrawManager::kShortDotted:
        return "shortDotted";
    case MUIDrawManager::kShortDashed:
        return "shortDashed";
    default:
        return "solid";
    }
}

const char* alignmentName(MUIDrawManager::TextAlignment alignment) {
    switch (alignment) {
    case MUIDrawManager::kCenter:
        return "center";
    case MUIDrawManager::kRight:
        return "right";
    default:
        return "left";
    }
}

std::string kindKeys(const Drawable& drawable) {
    const auto flag = [](bool value) { return value ? "true" : "false"; };
    switch (drawable.kind) {
    case Drawable::Kind::kCircle:
        return "\"kind\": \"circle\", \"center\": " + list(drawable.a, 3) +
               ", \"normal\": " + list(drawable.b, 3) + ", \"radius\": " + number(drawable.radius) +
               ", \"filled\": " + flag(drawable.filled);
    case Drawable::Kind::kCircle2d:
        return "\"kind\": \"circle2d\", \"center\": " + list(drawable.a, 2) +
               ", \"radius\": " + number(drawable.radius) +
               ", \"filled\": " + flag(drawable.filled);
    case Drawable::Kind::kLine2d:
        return "\"kind\": \"line2d\", \"from\": " + list(drawable.a, 2) +
               ", \"to\": " + list(drawable.b, 2);
    case Drawable::Kind::kText2d:
        return "\"kind\": \"text2d\", \"position\": " + list(drawable.a, 2) +
               ", \"text\": " + quoted(drawable.text) + ", \"alignment\": \"" +
               alignmentName(drawable.alignment) + "\", \"background\": " +
               (drawable.hasBackground ? colour(drawable.background) : std::string("null"));
    }
    return std::string();
}

std::string drawableJson(const Drawable& drawable) {
    return "{\"owner\": " + quoted(drawable.owner) +
           ", \"group\": " + std::to_string(drawable.group) + ", \"selectability\": \"" +
           selectabilityName(drawable.state.selectability) +
           "\", \"depthPriority\": " + std::to_string(drawable.state.depthPriority) +
           ", \"color\": " + colour(drawable.state.color) + ", \"lineStyle\": \"" +
           lineStyleName(drawable.state.lineStyle) +
           "\", \"lineWidth\": " + number(drawable.state.lineWidth) + ", " + kindKeys(drawable) +
           "}";
}

} // namespace

std::string redrawJson(const RedrawRecord& record) {
    std::string out =
        "{\"frame\": " + std::to_string(record.frame) +
        ", \"view\": {\"width\": " + std::to_string(record.width) +
        ", \"height\": " + std::to_string(record.height) +
        ", \"camera\": " + quoted(record.camera) + "}, \"context\": " + quoted(record.context) +
        ", \"cursor\": " + quoted(record.cursor) + ", \"shapes\": [], \"drawables\": [";
    for (std::size_t i = 0; i < record.drawables.size(); ++i)
        out += (i > 0 ? ", " : "") + drawableJson(record.drawables[i]);
    return out + "]}";
}

} // namespace host_viewport
