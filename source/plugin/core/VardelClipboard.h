#pragma once

// Weights copied from a layer, waiting to be pasted into a layer of the same manager. The copy
// and paste operations join with the clipboard work; a manager owns an empty one until then.

namespace VardelClipboard {

class Clipboard {};

} // namespace VardelClipboard
