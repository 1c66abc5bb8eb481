/*
 * Makes the context command and, through makeObj, a new PaintContext each time.
 */
#include "core/paintcontext/PaintContextCommand.h"

#include "core/paintcontext/PaintContext.h"

void* PaintContextCommand::creator() {
    return new PaintContextCommand();
}

MPxContext* PaintContextCommand::makeObj() {
    return new PaintContext();
}
