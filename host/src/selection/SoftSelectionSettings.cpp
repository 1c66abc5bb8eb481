/*
 * Returns one function-local static, created on first call and kept for the rest of the process.
 */
#include "SoftSelectionSettings.h"

namespace host_detail {

SoftSelectionSettings& SoftSelectionSettings::instance() {
    static SoftSelectionSettings settings;
    return settings;
}

} // namespace host_detail
