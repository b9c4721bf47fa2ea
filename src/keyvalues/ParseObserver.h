// Where the parser stands as it builds a tree, for tools that point people at
// lines. A load is given one in its ParseOptions; with none the parser only
// tests for one.
#pragma once

namespace hx {

class KeyValues;

struct ParsePosition {
    const char* file;  // resource name of the text being read (an included file's own)
    int offset;        // bytes from the start of that text to where the parser stands
    // Key-path entries open: a block being read holds two, so an error inside
    // the body of a node read at depth d is reported at depth d + 2.
    int depth;
};

class ParseObserver {
public:
    // A key's node was made (or the node parsed into was renamed) just after
    // its name was read.
    virtual void NodeRead(const KeyValues& node, const ParsePosition& at) = 0;
    // A parse error was printed.
    virtual void ErrorReported(const char* message, const ParsePosition& at) = 0;
    // A directive's file was refused or did not load; path as printed.
    virtual void IncludeFailed(const char* path, const ParsePosition& at) = 0;

protected:
    ~ParseObserver() = default;
};

}  // namespace hx
