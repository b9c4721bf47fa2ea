/*
 * Turns field and group numbers into printable names, giving "" outside the range.
 */
#include "sound/core/LoadReport.h"

namespace hx {

// The table follows the enum's order: kFieldVol is 4 and gives "vol".
const char* FieldName(DefinitionField field) {
    static const char* const kNames[kDefinitionFieldCount] = {
        "attn", "channel", "pitch_min", "pitch_max", "vol", "vol_var", "playlooped", "maxDistance", "blend",
    };
    return field >= 0 && field < kDefinitionFieldCount ? kNames[field] : "";
}

const char* ClipGroupName(int group) {
    static const char* const kNames[kClipGroupCount] = {"near", "local", "far"};
    return group >= 0 && group < kClipGroupCount ? kNames[group] : "";
}

}  // namespace hx
