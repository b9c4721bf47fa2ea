// What a parse error message names: the file being parsed and the path of
// keys that led to the error. One record for the process; nested parses of
// included files share it.
#pragma once

#include "keyvalues/KeySymbol.h"
#include "keyvalues/ParseObserver.h"
#include "keyvalues/TextBuffer.h"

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
    // Told of nodes and errors when set; never set by the library itself.
    ParseObserver* m_Observer = nullptr;
    // The text being read, kept right across nested parses (m_FileName is
    // left empty after an included file).
    const char* m_TextName = "";
    const TextBuffer* m_Text = nullptr;
    // Set by NamesOnlyParse.
    bool m_NamesOnly = false;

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
    ParsePosition Position() const { return {m_TextName, m_Text ? m_Text->ReadPos() : 0, m_Depth}; }
};

extern ParseErrorContext g_ParseErrorContext;

// While one lives, parses (included files too) read every token and report
// every error as usual but store no values: the keys keep their names and
// blocks and stay empty. For callers that read nothing but names.
class NamesOnlyParse {
public:
    NamesOnlyParse() : m_previous(g_ParseErrorContext.m_NamesOnly) { g_ParseErrorContext.m_NamesOnly = true; }
    ~NamesOnlyParse() { g_ParseErrorContext.m_NamesOnly = m_previous; }
    NamesOnlyParse(const NamesOnlyParse&) = delete;
    NamesOnlyParse& operator=(const NamesOnlyParse&) = delete;

private:
    bool m_previous;
};

// Prints "KeyValues Error: <message> in file <file>" and the key path.
void ReportParseError(const char* message);

}  // namespace hx
