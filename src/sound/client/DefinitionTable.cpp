/*
 * Stops the voices of the stored definitions by visiting their six clip members, three single
 * clips and three lists, and leaves the table and its name index untouched.
 */
#include "sound/client/DefinitionTable.h"

namespace hx {
namespace {

void StopVoicesOf(const SoundClipPtr& clip) {
    // A null clip is skipped, so callers can pass unset ones.
    if (clip) clip->buffer.StopVoices();
}
void StopVoicesOf(const std::vector<SoundClipPtr>& clips) {
    for (const SoundClipPtr& clip : clips) StopVoicesOf(clip);
}

}  // namespace

void DefinitionTable::StopTheirVoices() {
    for (const auto& [index, definition] : m_byIndex) {
        if (!definition) continue;
        StopVoicesOf(definition->clip);
        StopVoicesOf(definition->clips);
        StopVoicesOf(definition->clip_local);
        StopVoicesOf(definition->clips_local);
        StopVoicesOf(definition->clip_far);
        StopVoicesOf(definition->clips_far);
    }
}

}  // namespace hx
