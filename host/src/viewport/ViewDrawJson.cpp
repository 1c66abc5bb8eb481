/*
 * Turns a redraw record into JSON text by string concatenation. redrawJson writes the frame, view
 * size, camera, context and cursor, then each shape through appendShape and each UI drawable
 * through drawableJson. Shapes nest their render items, with shader and index list, and their
 * position and colour streams; drawables carry a shared state block plus keys specific to their
 * kind. Enum values become fixed names, with a fallback name for values not listed. Real numbers
 * go through number or appendJsonNumber, while counts and integer enums use std::to_string.
 */
#include "ViewDrawJson.h"

#include "../JsonText.h"
#include "../script/output.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace host_viewport {

namespace {

using MHWRender::MUIDrawManager;

// Shortest text that reads back as the same double; JSON has no infinities or NaN.
std::string number(double value) {
    // Non-finite values become null, since JSON has no text for infinity or NaN.
    return std::isfinite(value) ? host_script::formatValue(value) : "null";
}

std::string list(const double* values, unsigned int count) {
    std::string out = "[";
    for (unsigned int i = 0; i < count; ++i)
        out += (i > 0 ? ", " : "") + number(values[i]);
    return out + "]";
}

std::string colour(const MColor& color) {
    // The channels are written in r, g, b, a order as a four-element list.
    const double values[4] = {color.r, color.g, color.b, color.a};
    return list(values, 4);
}

// Any selectability other than the two listed is written as automatic.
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

// Any style not listed falls back to solid.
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

// Left is the fallback for any alignment not listed.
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
    // Booleans are written as bare JSON literals, not strings.
    const auto flag = [](bool value) { return value ? "true" : "false"; };
    // Each kind writes its own geometry keys. The 3D circle uses a as its centre and b as its
    // normal, and the 2D kinds use only the first two values of a and b.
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
        // The background is a colour list only when hasBackground is set, and null otherwise; the
        // text is escaped through jsonQuoted.
        return "\"kind\": \"text2d\", \"position\": " + list(drawable.a, 2) +
               ", \"text\": " + host_detail::jsonQuoted(drawable.text) + ", \"alignment\": \"" +
               alignmentName(drawable.alignment) + "\", \"background\": " +
               (drawable.hasBackground ? colour(drawable.background) : std::string("null"));
    }
    return std::string();
}

std::string drawableJson(const Drawable& drawable) {
    // The common keys come first. The kind's keys are then spliced in after a ", " separator, and
    // the closing brace follows.
    return "{\"owner\": " + host_detail::jsonQuoted(drawable.owner) +
           ", \"group\": " + std::to_string(drawable.group) + ", \"selectability\": \"" +
           selectabilityName(drawable.state.selectability) +
           "\", \"depthPriority\": " + std::to_string(drawable.state.depthPriority) +
           ", \"color\": " + colour(drawable.state.color) + ", \"lineStyle\": \"" +
           lineStyleName(drawable.state.lineStyle) +
           "\", \"lineWidth\": " + number(drawable.state.lineWidth) + ", " + kindKeys(drawable) +
           "}";
}

const char* primitiveName(MHWRender::MGeometry::Primitive primitive) {
    using MHWRender::MGeometry;
    switch (primitive) {
    case MGeometry::kPoints:
        return "points";
    case MGeometry::kLines:
        return "lines";
    case MGeometry::kLineStrip:
        return "lineStrip";
    case MGeometry::kTriangles:
        return "triangles";
    case MGeometry::kTriangleStrip:
        return "triangleStrip";
    default:
        return "invalid";
    }
}

const char* displayStatusName(MHWRender::MGeometryUtilities::DisplayStatus status) {
    static const char* const names[] = {
        "active",         "live",           "dormant",         "invisible", "hilite",
        "template",       "activeTemplate", "activeComponent", "lead",      "intermediateObject",
        "activeAffected", "noStatus"};
    const auto index = static_cast<std::size_t>(status);
    // The enum value indexes the name table directly, and any value past the table's end is
    // written as noStatus.
    return index < sizeof(names) / sizeof(names[0]) ? names[index] : "noStatus";
}

void appendShader(std::string& out, const RenderItemRecord& item) {
    // A render item without a shader is written as null rather than as an empty object.
    if (!item.hasShader) {
        out += "null";
        return;
    }
    // The shader parameters form an object keyed by parameter name, with each parameter's values
    // written as a list.
    out += "{\"stock\": " + std::to_string(item.shader.stock) +
           ", \"transparent\": " + (item.shader.transparent ? "true" : "false") +
           ", \"parameters\": {";
    for (std::size_t i = 0; i < item.shader.parameters.size(); ++i) {
        const ShaderParameter& parameter = item.shader.parameters[i];
        out += (i > 0 ? ", " : "") + host_detail::jsonQuoted(parameter.name) + ": [";
        for (std::size_t k = 0; k < parameter.values.size(); ++k) {
            if (k > 0)
                out += ", ";
            host_detail::appendJsonNumber(out, parameter.values[k]);
        }
        out += ']';
    }
    out += "}}";
}

void appendIndices(std::string& out, const RenderItemRecord& item) {
    if (!item.hasIndices) {
        out += "null";
        return;
    }
    // Reserves about nine characters per index, for digits plus separator, to limit reallocation
    // on large index buffers.
    out.reserve(out.size() + std::size_t{item.indices.count} * 9);
    out += '[';
    const unsigned char* bytes = item.indices.bytes();
    // A null byte pointer ends the loop at once and gives [].
    for (unsigned int i = 0; bytes != nullptr && i < item.indices.count; ++i) {
        if (i > 0)
            out += ", ";
        std::uint32_t index;
        // Each index is copied out as a 32-bit value with memcpy, so the byte buffer needs no
        // particular alignment.
        std::memcpy(&index, bytes + std::size_t{i} * sizeof(index), sizeof(index));
        char buffer[16];
        // A 32-bit index has at most 10 digits, so the 16-byte buffer is enough; ptr marks the end
        // of what to_chars wrote.
        out.append(buffer, std::to_chars(buffer, buffer + sizeof(buffer), index).ptr);
    }
    out += ']';
}

void appendItem(std::string& out, const RenderItemRecord& item) {
    out += "{\"name\": " + host_detail::jsonQuoted(item.name) +
           ", \"type\": " + std::to_string(static_cast<int>(item.type)) + ", \"primitive\": \"" +
           primitiveName(item.primitive) + "\", \"enabled\": " + (item.enabled ? "true" : "false") +
           ", \"drawMode\": " + std::to_string(item.drawMode) +
           ", \"depthPriority\": " + std::to_string(item.depthPriority) + ", \"shader\": ";
    appendShader(out, item);
    out += ", \"indices\": ";
    appendIndices(out, item);
    out += '}';
}

// [[x, y, z], ...] with as many values per vertex as the stream has.
void appendStream(std::string& out, const StreamRecord& stream) {
    // An absent stream is written as null, so the position and colour keys appear even when a
    // stream is missing.
    if (!stream.present) {
        out += "null";
        return;
    }
    const unsigned char* bytes = stream.data.bytes();
    const std::size_t dimension = static_cast<std::size_t>(stream.dimension);
    // Reserves about twelve characters per value written.
    out.reserve(out.size() + std::size_t{stream.data.count} * dimension * 12);
    out += '[';
    for (std::size_t v = 0; v < stream.data.count; ++v) {
        out += v > 0 ? ", [" : "[";
        for (std::size_t k = 0; k < dimension; ++k) {
            if (k > 0)
                out += ", ";
            // Values are stored flat, with dimension values per vertex. For example, with
            // dimension 3, vertex 2 reads elements 6, 7 and 8.
            host_detail::appendJsonNumber(out, valueAt(bytes, stream.type, v * dimension + k));
        }
        out += ']';
    }
    out += ']';
}

void appendShape(std::string& out, const ShapeRecord& shape) {
    out += "{\"path\": " + host_detail::jsonQuoted(shape.path) +
           ", \"type\": " + host_detail::jsonQuoted(shape.typeName) + ", \"displayStatus\": \"" +
           displayStatusName(shape.displayStatus) + "\", \"renderItems\": [";
    for (std::size_t i = 0; i < shape.items.size(); ++i) {
        if (i > 0)
            out += ", ";
        appendItem(out, shape.items[i]);
    }
    // Only the position and colour streams are written.
    out += "], \"streams\": {\"position\": ";
    appendStream(out, shape.position);
    out += ", \"color\": ";
    appendStream(out, shape.color);
    out += "}}";
}

} // namespace

std::string redrawJson(const RedrawRecord& record) {
    // The top-level object opens the shapes array here. Each later part closes what it opened,
    // ending with the closing brackets after the drawables.
    std::string out = "{\"frame\": " + std::to_string(record.frame) +
                      ", \"view\": {\"width\": " + std::to_string(record.width) +
                      ", \"height\": " + std::to_string(record.height) +
                      ", \"camera\": " + host_detail::jsonQuoted(record.camera) +
                      "}, \"context\": " + host_detail::jsonQuoted(record.context) +
                      ", \"cursor\": " + host_detail::jsonQuoted(record.cursor) + ", \"shapes\": [";
    for (std::size_t i = 0; i < record.shapes.size(); ++i) {
        if (i > 0)
            out += ", ";
        appendShape(out, record.shapes[i]);
    }
    out += "], \"drawables\": [";
    for (std::size_t i = 0; i < record.drawables.size(); ++i)
        out += (i > 0 ? ", " : "") + drawableJson(record.drawables[i]);
    return out + "]}";
}

} // namespace host_viewport
