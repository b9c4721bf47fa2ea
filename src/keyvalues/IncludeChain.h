// The files being parsed in one load, outermost first: an #include or #base
// of one of them would recurse without end, so it is refused, and so is any
// nesting deeper than the limit. One load also reads at most a fixed number
// of included files in all, so files reachable under several names cannot
// multiply into an endless parse.
#pragma once

namespace hx {

inline constexpr int kMaxNestedParses = 32;
inline constexpr int kMaxIncludedFilesPerLoad = 1024;

class IncludeChain {
public:
    // False (nothing entered) when the chain is full.
    bool Enter(const char* resourceName);
    void Leave();
    // True when path names a file in the chain, the chain is full, or the
    // outermost parse has read its share of included files; otherwise
    // counts one.
    bool RefuseNested(const char* path);

private:
    const char* m_ActiveFiles[kMaxNestedParses] = {};
    int m_ActiveCount = 0;
    int m_Overflow = 0;       // parses entered beyond the chain's room
    int m_IncludedFiles = 0;  // nested loads since the outermost parse began
};

// Compares paths with "/" and "\" alike, repeated separators as one, "."
// and "dir/.." segments removed, and letter case of A to Z ignored (game
// files ship for file systems that ignore it).
bool SameFilePath(const char* a, const char* b);

}  // namespace hx
