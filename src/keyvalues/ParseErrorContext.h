// What a parse error message names: the file being parsed and the path of
// keys that led to the error. One record per load (ParseState); the nested
// parses of included files share it.
#pragma once

#include "keyvalues/KeySymbol.h"

namespace hx {

inline constexpr int kKeyStackEntries = 64;

// Blocks nest at most this deep. Each open block holds two entries of the key
// stack (its own name, then the key being read in it), so the block at depth
// d pushes its own entry at index 2 * (d - 1), counted from the outermost.
inline constexpr int kMaxBlockDepth = 51;
inline constexpr int BlockEntryIndex(int depth) { return 2 * (depth - 1); }

struct ParseErrorContext {
    const char* m_FileName = "";
    KeySymbol m_KeyStack[kKeyStackEntries] = {};
    int m_Depth = 0;     // entries pushed and not popped; may exceed the stack
    int m_MaxIndex = 0;  // highest index pushed since the current parse began
    bool m_Reported = false;

    int Push(KeySymbol symbol) {
        int i = m_Depth;
        if (i < kKeyStackEntries) m_KeyStack[i] = symbol;
        m_Depth = i + 1;
        if (i > m_MaxIndex) m_MaxIndex = i;
        return i;
    }
    void Set(int i, KeySymbol symbol) {
        if (i >= 0 && i < kKeyStackEntries) m_KeyStack[i] = symbol;
    }
    void Pop(int n) { m_Depth -= n; }
};

}  // namespace hx
