#include "sound/core/LoadReport.h"

namespace hx {

const char* FieldName(DefinitionField field) {
    static const char* const kNames[kDefinitionFieldCount] = {
        "attn", "channel", "pitch_min", "pitch_max", "vol", "vol_var", "playlooped", "maxDistance", "blend",
    };
    return field >= 0 && field < kDefinitionFieldCount ? kNames[field] : "";
}

const char* ValueSourceName(ValueSource source) {
    switch (source) {
        case ValueSource::Default: return "default";
        case ValueSource::Given: return "given";
        case ValueSource::Named: return "attenuations";
        case ValueSource::Clamped: return "clamped";
        case ValueSource::Unrecognised: return "unrecognised";
    }
    return "";
}

const char* ClipGroupName(int group) {
    static const char* const kNames[kClipGroupCount] = {"near", "local", "far"};
    return group >= 0 && group < kClipGroupCount ? kNames[group] : "";
}

}  // namespace hx
