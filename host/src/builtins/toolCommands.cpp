// setToolTo, currentCtx, contextInfo and viewEvent: choosing the tool context and giving it
// mouse events. None of them enters the undo queue (a tool command finalized during an event
// does).

#include "BuiltinArgs.h"

#include "../commands/BuiltinCommands.h"
#include "../viewport/DrawRecording.h"
#include "../viewport/EventAccess.h"
#include "../viewport/ToolContexts.h"
#include "../viewport/Viewport.h"

#include <maya/MPxCommand.h>

namespace host_builtins {

namespace {

using host_viewport::ContextEntry;
using host_viewport::ToolContexts;

// Makes the named context current; a redraw is requested only when makeCurrent returns true.
class SetToolToCommand : public MPxCommand {
public:
    MStatus doIt(const MArgList& args) override {
        BuiltinArgs parsed;
        MStatus status = parsed.parse(args, {});
        if (!status)
            return status;
        if (parsed.objectCount() != 1)
            return invalid("setToolTo takes one context name");
        const MString name = parsed.objectString(0);
        ContextEntry* entry = ToolContexts::instance().find(name.asChar());
        if (entry == nullptr)
            return MStatus(MS::kNotFound, MString("Context does not exist: ") + name);
        if (ToolContexts::instance().makeCurrent(*entry))
            host_viewport::Viewport::instance().requestRedraw();
        return MS::kSuccess;
    }
};

class CurrentCtxCommand : public MPxCommand {
public:
    MStatus doIt(const MArgList& args) override {
        BuiltinArgs parsed;
        MStatus status = parsed.parse(args, {});
        if (!status)
            return status;
        if (parsed.objectCount() != 0)
            return invalid("currentCtx takes no arguments");
        // Returns the name of the current context entry.
        setResult(MString(ToolContexts::instance().current().name.c_str()));
        return MS::kSuccess;
    }
};

// contextInfo -exists CTX | -c CTX
class ContextInfoCommand : public MPxCommand {
public:
    MStatus doIt(const MArgList& args) override {
        BuiltinArgs parsed;
        MStatus status = parsed.parse(args, {{"ex", "exists", 0}, {"c", "class", 0}});
        if (!status)
            return status;
        // Exactly one context name and exactly one of -ex and -c are required.
        if (parsed.objectCount() != 1 || parsed.isSet("ex") == parsed.isSet("c"))
            return invalid("contextInfo takes -exists or -c, and one context name");
        const MString name = parsed.objectString(0);
        ContextEntry* entry = ToolContexts::instance().find(name.asChar());
        if (parsed.isSet("ex")) {
            // -exists succeeds with false for an unknown name, whereas -c fails for one.
            setResult(entry != nullptr);
            return MS::kSuccess;
        }
        if (entry == nullptr)
            return MStatus(MS::kNotFound, MString("Context does not exist: ") + name);
        // Returns the class name reported by the context object itself.
        setResult(entry->context->stringClassName());
        return MS::kSuccess;
    }
};

// viewEvent (-press | -drag | -release | -move) X Y [-button left|middle] [-ctrl] [-shift]
class ViewEventCommand : public MPxCommand {
public:
    MStatus doIt(const MArgList& args) override {
        BuiltinArgs parsed;
        MStatus status = parsed.parse(args, {{"p", "press", 0},
                                             {"d", "drag", 0},
                                             {"r", "release", 0},
                                             {"m", "move", 0},
                                             {"b", "button", 1},
                                             {"ctl", "ctrl", 0},
                                             {"sh", "shift", 0}});
        if (!status)
            return status;
        // The starting value is overwritten by kindOf, which fails unless exactly one kind flag is
        // set.
        Kind kind = Kind::kMove;
        if (!(status = kindOf(parsed, kind)))
            return status;
        short x = 0;
        short y = 0;
        if (!(status = position(parsed, x, y)))
            return status;
        int button = 0;
        if (!(status = buttonOf(parsed, kind, button)))
            return status;
        const int modifiers = (parsed.isSet("ctl") ? MEvent::controlKey : 0) |
                              (parsed.isSet("sh") ? MEvent::shiftKey : 0);
        // Updated before the event is delivered: a press records its button, a release clears it
        // to 0, and a drag or a move keeps it. Because of this order, the state changes even if
        // the context's handler then fails.
        heldButton() = kind == Kind::kPress ? button : kind == Kind::kRelease ? 0 : heldButton();
        return deliver(kind, host_viewport::EventAccess::make(x, y, button, modifiers));
    }

private:
    // The order matches the given[] array in kindOf, whose static_cast from the array position
    // depends on it.
    enum class Kind { kPress, kDrag, kRelease, kMove };

    // The button held between a press and its release (0: none).
    static int& heldButton() {
        // One static variable shared by every viewEvent call and kept between them; it is what
        // enforces the press, drag, release order.
        static int held = 0;
        return held;
    }

    // Checks the event order against the held button. For example, the sequence press, drag, drag,
    // release, move is accepted, while a second press before the release, or a drag after the
    // release, is rejected.
    static MStatus kindOf(const BuiltinArgs& parsed, Kind& kind) {
        const bool given[4] = {parsed.isSet("p"), parsed.isSet("d"), parsed.isSet("r"),
                               parsed.isSet("m")};
        int count = 0;
        for (int i = 0; i < 4; ++i) {
            if (given[i]) {
                kind = static_cast<Kind>(i);
                ++count;
            }
        }
        if (count != 1)
            return invalid("give exactly one of -press, -drag, -release, -move");
        const bool held = heldButton() != 0;
        if (kind == Kind::kPress && held)
            return invalid("-press: a button is held already");
        if ((kind == Kind::kDrag || kind == Kind::kRelease) && !held)
            return invalid("-drag and -release need a button held by -press");
        if (kind == Kind::kMove && held)
            return invalid("-move: a button is held, use -drag");
        return MS::kSuccess;
    }

    // Takes exactly two integer objects, each within the short range; 40000 is rejected.
    static MStatus position(const BuiltinArgs& parsed, short& x, short& y) {
        if (parsed.objectCount() != 2)
            return invalid("give the position X Y");
        short* const out[2] = {&x, &y};
        for (unsigned int i = 0; i < 2; ++i) {
            MStatus status;
            const int value = parsed.list().asInt(parsed.objectIndex(i), &status);
            if (!status)
                return invalid("X and Y are integers");
            if (value < -32768 || value > 32767)
                return invalid("X and Y are from -32768 to 32767");
            *out[i] = static_cast<short>(value);
        }
        return MS::kSuccess;
    }

    // Maps the -button name to an MEvent button; "right" gets its own error message.
    static MStatus namedButton(const BuiltinArgs& parsed, int& button) {
        MString name;
        parsed.flagString("b", name);
        if (name == "left")
            button = MEvent::kLeftMouse;
        else if (name == "middle")
            button = MEvent::kMiddleMouse;
        else if (name == "right")
            return invalid("-button right is kept for the host's menus");
        else
            return invalid(std::string("-button is left or middle, not ") + name.asChar());
        return MS::kSuccess;
    }

    // -press takes its button (left by default); drags and releases carry the held one, which
    // they may name; moves have none.
    static MStatus buttonOf(const BuiltinArgs& parsed, Kind kind, int& button) {
        // Defaults: a press uses the left button, a move has no button, and a drag or release
        // carries the held button.
        button = kind == Kind::kPress  ? static_cast<int>(MEvent::kLeftMouse)
                 : kind == Kind::kMove ? 0
                                       : heldButton();
        if (!parsed.isSet("b"))
            return MS::kSuccess;
        if (kind == Kind::kMove)
            return invalid("-move has no button");
        int named = 0;
        const MStatus status = namedButton(parsed, named);
        if (!status)
            return status;
        // A drag or release may name its button only if it matches the held one; after -press
        // -button middle, -drag -button left fails.
        if (kind != Kind::kPress && named != button)
            return invalid("-button: the held button is another one");
        button = named;
        return MS::kSuccess;
    }

    // Always sends the event to whichever context is current now, through the handler that matches
    // the kind.
    static MStatus deliver(Kind kind, MEvent event) {
        ContextEntry& entry = ToolContexts::instance().current();
        // What a context draws while handling an event is not kept: only redraws are.
        host_viewport::DrawRecorder discarded(entry.name, nullptr);
        MHWRender::MUIDrawManager drawManager = host_viewport::DrawManagerAccess::make(discarded);
        const MHWRender::MFrameContext frameContext = host_viewport::FrameContextAccess::make();
        MPxContext& context = *entry.context;
        MStatus status;
        switch (kind) {
        case Kind::kPress:
            status = context.doPress(event, drawManager, frameContext);
            break;
        case Kind::kDrag:
            status = context.doDrag(event, drawManager, frameContext);
            break;
        case Kind::kRelease:
            status = context.doRelease(event, drawManager, frameContext);
            break;
        case Kind::kMove:
            status = context.doPtrMoved(event, drawManager, frameContext);
            break;
        }
        // A redraw is requested whatever the handler returned.
        host_viewport::Viewport::instance().requestRedraw();
        return status;
    }
};

host_commands::BuiltinCommands::Installer setToolInstaller("setToolTo", []() -> void* {
    return new SetToolToCommand;
});
host_commands::BuiltinCommands::Installer currentCtxInstaller("currentCtx", []() -> void* {
    return new CurrentCtxCommand;
});
host_commands::BuiltinCommands::Installer contextInfoInstaller("contextInfo", []() -> void* {
    return new ContextInfoCommand;
});
host_commands::BuiltinCommands::Installer viewEventInstaller("viewEvent", []() -> void* {
    return new ViewEventCommand;
});

} // namespace

} // namespace host_builtins
