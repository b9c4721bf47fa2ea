// The problems hxhost check finds: what the client's load report says went
// wrong, what people commonly get wrong in a definition, and what only a
// whole-table view shows. Each with its script file and line where it has one.
#pragma once

#include <string>
#include <vector>

#include "CheckReport.h"
#include "ScriptLines.h"
#include "sound/client/SoundSystemClient.h"
#include "sound/core/LoadReport.h"

namespace hxhost {

// report.sounds holds one row per definition record of load, in order.
void FindProblems(CheckReport& report, const hx::LoadReport& load, hx::CSoundSystemClient& client,
                  ScriptLines& lines, const std::string& gameDirectory);

// Puts every problem that has a cause right after that cause, in their
// order, and the rest in theirs.
void GroupUnderCauses(std::vector<Problem>& problems);

// The known definition key nearest to name (letter case aside), or "" when
// none is near enough to be a likely misspelling.
std::string NearestKey(const std::string& name);

}  // namespace hxhost
