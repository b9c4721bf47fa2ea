// Everything one load holds while it parses: the error record, the last
// token read, the files being parsed and the text positions refer to. The
// outermost LoadFile or LoadFromBuffer owns one; the parses of the files it
// includes run inside it and share it.
#pragma once

#include "keyvalues/IncludeChain.h"
#include "keyvalues/ParseErrorContext.h"
#include "keyvalues/ParseObserver.h"
#include "keyvalues/TextBuffer.h"
#include "keyvalues/TokenScan.h"

namespace hx {

struct ParseOptions {
    // Told of nodes and errors when set; never set by the library itself.
    ParseObserver* observer = nullptr;
    // Every token is read and every error reported as usual, but no value
    // is stored: the keys keep their names and blocks and stay empty. For
    // callers that read nothing but names.
    bool namesOnly = false;
};

class ParseState {
    static constexpr int kTokenRoomBefore = 64;

public:
    explicit ParseState(ParseOptions options = {}) : m_Options(options) {}
    ParseState(const ParseState&) = delete;
    ParseState& operator=(const ParseState&) = delete;

    ParsePosition Position() const { return {m_TextName, m_Text ? m_Text->ReadPos() : 0, m_Errors.m_Depth}; }

    const ParseOptions m_Options;
    ParseErrorContext m_Errors;
    IncludeChain m_Includes;
    // The text being read, kept right across nested parses (m_FileName is
    // left empty after an included file).
    const char* m_TextName = "";
    const TextBuffer* m_Text = nullptr;
    // The last token read, zero-terminated; valid until the next one. The
    // 16 bytes before it take what a window copied with a short token holds
    // before the token (ReadShortQuoted). Aligned to a cache line: the
    // values are copied out of it in 16-byte steps, and a buffer anywhere on
    // the stack made those copies slower.
    alignas(64) char m_TokenRoom[kTokenRoomBefore + kTokenBufferSize];
    char* const m_Token = m_TokenRoom + kTokenRoomBefore;
};

// One file's parse within a load: the file entered in the include chain and
// its text made the one positions refer to, both given back at scope end.
class NestedParse {
public:
    NestedParse(ParseState& state, const char* resourceName, const TextBuffer& text)
        : m_State(state), m_OuterName(state.m_TextName), m_OuterText(state.m_Text) {
        state.m_Includes.Enter(resourceName);
        state.m_TextName = resourceName;
        state.m_Text = &text;
    }
    ~NestedParse() {
        m_State.m_Includes.Leave();
        m_State.m_TextName = m_OuterName;
        m_State.m_Text = m_OuterText;
    }
    NestedParse(const NestedParse&) = delete;
    NestedParse& operator=(const NestedParse&) = delete;

private:
    ParseState& m_State;
    const char* m_OuterName;
    const TextBuffer* m_OuterText;
};

// Prints "KeyValues Error: <message> in file <file>" and the key path.
void ReportParseError(ParseState& state, const char* message);

}  // namespace hx
