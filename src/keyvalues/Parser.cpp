// The key-values text parser: top-level keys, block bodies, and the
// "#include" and "#base" directives.
#include <cstdlib>
#include <cstring>

#include "hostlink/HostConsole.h"
#include "keyvalues/CompareNoCase.h"
#include "keyvalues/KeyValues.h"
#include "keyvalues/ParseState.h"
#include "keyvalues/Tokenizer.h"
#include "keyvalues/ValueTokenType.h"

namespace hx {
namespace {

// Terminator included, so a joined path holds at most 511 bytes and anything beyond that is cut
// off.
constexpr std::size_t kIncludePathSize = 512;

// A brace or equals sign in quotes is ordinary text: "}" in quotes can name a key, while a bare }
// closes the block.
bool IsBare(const char* token, bool quoted, char c) {
    return !quoted && token[0] == c && token[1] == '\0';
}

enum class Directive { None, Include, Base };

// Directives start with '#', so most tokens are decided by their first byte.
Directive DirectiveOf(const char* token) {
    if (token[0] != '#') return Directive::None;
    if (CompareNoCase(token, "#include") == 0) return Directive::Include;
    if (CompareNoCase(token, "#base") == 0) return Directive::Base;
    return Directive::None;
}

KeyValues* LastInChain(KeyValues* node) {
    while (node->NextSibling()) node = node->NextSibling();
    return node;
}

// Reads the file name after a directive and loads that file into list for
// node; a missing or empty name is reported instead. False when there was no
// name.
bool ReadDirective(KeyValues& node, const char* resourceName, ParseCursor& cursor, Directive directive,
                   KeyValuesTreeList& list) {
    bool quoted = false;
    const char* file = cursor.ReadToken(quoted);
    if (!file || !file[0]) {
        ReportParseError(*cursor.m_State, directive == Directive::Include ? "#include is NULL " : "#base is NULL ");
        return false;
    }
    node.ParseIncludedKeys(resourceName, file, list, *cursor.m_State);
    // True says that a name was given, not that its file loaded; after a failed load the list is
    // simply unchanged.
    return true;
}

// Base files only add keys the node lacks; then they go.
void MergeBases(KeyValues& node, KeyValuesTreeList& bases) {
    // Bases merge in the order they were named, so where two of them hold the same missing key,
    // the earlier one supplies it.
    for (KeyValues* base = bases.head; base; base = base->NextSibling()) node.MergeMissing(base);
    if (bases.head) bases.head->Destroy();
}

}  // namespace

// False means that no memory could be had for a value that needs a block. Ints and floats go
// straight into the node's own bytes and cannot fail.
bool KeyValues::StoreParsedValue(const char* text, std::size_t length) {
    ValueTokenReading reading = ReadValueTokenType(text, length);
    switch (reading.type) {
        case ValueUInt64:
            return SetUInt64(reading.uint64Value);
        case ValueFloat:
            SetFloat(reading.floatValue);
            return true;
        case ValueInt:
            SetInt(reading.intValue);
            return true;
        default:
            // Out of memory leaves the key empty rather than half-set.
            return StoreText(text, length);
    }
}

bool KeyValues::LoadFromBuffer(const char* resourceName, TextBuffer& buffer) {
    return LoadFromBuffer(resourceName, buffer, ParseOptions{});
}

bool KeyValues::LoadFromBuffer(const char* resourceName, TextBuffer& buffer, const ParseOptions& options) {
    ParseState state(options);
    return LoadFromBuffer(resourceName, buffer, state);
}

// The first top-level key becomes this node and later ones its siblings. Nested files come through
// here with the outer load's state, so the key stack's depth is left as it is: the outer blocks
// are still open.
bool KeyValues::LoadFromBuffer(const char* resourceName, TextBuffer& buffer, ParseState& state) {
    ParseErrorContext& context = state.m_Errors;
    if (!resourceName) resourceName = "";
    context.m_FileName = resourceName;
    context.m_MaxIndex = 0;
    bool outOfMemory = false;
    {
        // Its destructor gives the outer file's name and text back to the state, so the work that
        // may report a position stays inside this scope.
        NestedParse nested(state, resourceName, buffer);
        ParseCursor cursor(this, &buffer, state);
        KeyValues* current = this;
        KeyValues* previous = nullptr;
        KeyValuesTreeList included{true};
        KeyValuesTreeList bases{false};

        do {
            bool quoted = false;
            const char* token = cursor.ReadToken(quoted);
            // A quoted empty name passes here at top level, though inside a block an empty name is
            // an error, quoted or not.
            if (buffer.EndReached() || !token || (!quoted && token[0] == '\0')) break;

            if (Directive directive = DirectiveOf(token); directive != Directive::None) {
                // A directive leaves current alone, so the first real key after it still renames
                // this node. A missing name has already been reported, and reading goes on.
                ReadDirective(*this, resourceName, cursor, directive,
                              directive == Directive::Include ? included : bases);
                continue;
            }

            if (!current) {
                current = new KeyValues(token);
                if (!current) {
                    cursor.outOfMemory = true;
                    break;
                }
                current->m_UsesEscapes = m_UsesEscapes;
                // Linked before its body is read, so the key belongs to the tree even if the body
                // fails.
                previous->m_NextSibling = current;
            }
            if (current == this) Rename(token);
            if (ParseObserver* observer = state.m_Options.observer) observer->NodeRead(*current, state.Position());
            bool braceQuoted = false;
            // Whatever stands in the brace's place is used up, and the loop goes on with the next
            // token as a name, so one load can report several errors.
            const char* brace = cursor.ReadToken(braceQuoted);
            if (brace && IsBare(brace, braceQuoted, '{'))
                current->RecursiveLoadFromBuffer(resourceName, cursor);
            else
                ReportParseError(state, "LoadFromBuffer: missing {");
            if (cursor.outOfMemory) break;
            previous = current;
            current = nullptr;
        } while (!buffer.EndReached());

        // Top-level keys of included files follow this file's own.
        if (included.head) LastInChain(this)->m_NextSibling = included.head;
        // Bases wait until the whole file is read, so the file's own sub-keys take precedence
        // wherever the directive stood. They merge into the first top-level key alone.
        MergeBases(*this, bases);
        outOfMemory = cursor.outOfMemory;
    }
    // Taken before the record is cleared below. A false result does not undo the tree: the keys
    // read so far stay.
    bool result = !context.m_Reported && !outOfMemory;
    context.m_FileName = "";
    context.m_MaxIndex = 0;
    context.m_Reported = false;
    return result;
}

// Called with the opening brace already read; a good body ends just past its closing brace. Each
// way out must pop what was pushed here, or later errors would show a wrong path.
void KeyValues::RecursiveLoadFromBuffer(const char* resourceName, ParseCursor& cursor) {
    ParseState& state = *cursor.m_State;
    ParseErrorContext& context = state.m_Errors;
    int index = context.Push(ExactNameSymbol());
    // The 51st nested block pushes index 100 and passes; the 52nd pushes 102 and is refused.
    // Blocks around an include count too, since the depth carries over.
    if (index > BlockEntryIndex(kMaxBlockDepth)) {
        ReportParseError(state, "RecursiveLoadFromBuffer:  recursion overflow");
        context.Pop(1);
        return;
    }
    // Holds the place for the key being read; error printing skips it until a key is set.
    const int keyEntry = context.Push(InvalidKeySymbol);
    // Keys the node already has stay in front of the new ones.
    KeyValues* last = LastChild();

    const char* error = nullptr;
    bool quoted = false;
    const char* token = cursor.ReadToken(quoted);
    if (!token) error = "RecursiveLoadFromBuffer:  got EOF instead of keyname";

    while (!error) {
        if (token[0] == '\0') {
            error = "RecursiveLoadFromBuffer:  got empty keyname";
            break;
        }
        if (IsBare(token, quoted, '}')) {
            context.Pop(2);
            return;
        }
        if (Directive directive = DirectiveOf(token); directive != Directive::None) {
            KeyValuesTreeList list{directive == Directive::Include};
            if (ReadDirective(*this, resourceName, cursor, directive, list)) {
                if (directive == Directive::Include) {
                    // The included top-level keys become sub-keys, after those read so far.
                    if (KeyValues* end = LastChild())
                        end->m_NextSibling = list.head;
                    else
                        m_FirstChild = list.head;
                } else {
                    // Merged at once, against the sub-keys read so far, unlike at top level.
                    MergeBases(*this, list);
                }
                // Either directive may have added children, and the next key must go after the
                // real last one.
                last = LastChild();
            }
        } else {
            KeyValues* key = AppendChildAfter(token, cursor.tokenLength, last);
            if (!key) {
                cursor.outOfMemory = true;
                context.Pop(2);
                return;
            }
            last = key;
            // From here an error in the value names this key in its path.
            context.Set(keyEntry, key->ExactNameSymbol());
            if (ParseObserver* observer = state.m_Options.observer) observer->NodeRead(*key, state.Position());

            bool valueQuoted = false;
            const char* value = cursor.ReadToken(valueQuoted);
            // One bare equals sign is skipped, so name = value reads like name value; a second one
            // would be the value itself.
            if (value && IsBare(value, valueQuoted, '=')) value = cursor.ReadToken(valueQuoted);
            if (!value) {
                error = "RecursiveLoadFromBuffer:  got NULL key";
                break;
            }
            if (IsBare(value, valueQuoted, '}')) {
                error = "RecursiveLoadFromBuffer:  got } in key";
                break;
            }
            if (IsBare(value, valueQuoted, '{')) {
                // The sub-block pushes the same name itself; left set, key b in block a would
                // print as a, b, b.
                context.Set(keyEntry, InvalidKeySymbol);
                key->RecursiveLoadFromBuffer(resourceName, cursor);
                // Only lack of memory stops this block too. After a parse error in the sub-block,
                // reading goes on here with the next token.
                if (cursor.outOfMemory) {
                    context.Pop(2);
                    return;
                }
            } else if (!state.m_Options.namesOnly && !key->StoreParsedValue(value, cursor.tokenLength)) {
                cursor.outOfMemory = true;
                context.Pop(2);
                return;
            }
        }
        token = cursor.ReadToken(quoted);
        if (!token) error = "RecursiveLoadFromBuffer:  got EOF instead of keyname";
    }
    // Reported before the pop, so this block and its key are printed as still open.
    ReportParseError(state, error);
    context.Pop(2);
}

void KeyValues::ParseIncludedKeys(const char* resourceName, const char* fileName, KeyValuesTreeList& list,
                                  ParseState& state) {
    // The included file is read relative to the directory of the file that
    // names it.
    char path[kIncludePathSize];
    // The naming file's path is copied, then cut back to its last slash or backslash: cfg/a.txt
    // naming b.txt gives cfg/b.txt. With no separator nothing remains and the name stands alone.
    std::size_t length = 0;
    if (resourceName) {
        while (length < kIncludePathSize - 1 && resourceName[length]) {
            path[length] = resourceName[length];
            ++length;
        }
    }
    while (length > 0 && path[length - 1] != '/' && path[length - 1] != '\\') --length;
    // The name is a token, valid until the next one is read, and the nested load reads its own;
    // from here on path is used instead.
    for (const char* p = fileName; *p && length < kIncludePathSize - 1; ++p) path[length++] = *p;
    path[length] = '\0';

    KeyValues* tree = new KeyValues(path);
    bool loaded = false;
    if (tree) {
        tree->m_UsesEscapes = m_UsesEscapes;
        // A file already being parsed in this chain would include itself
        // without end: it counts as a file that could not be loaded.
        loaded = !state.m_Includes.RefuseNested(path) && tree->LoadFile(path, state);
    }
    if (!loaded) {
        ConsolePrintAlt("KeyValues::ParseIncludedKeys: Couldn't load included keyvalue file %s\n", path);
        if (ParseObserver* observer = state.m_Options.observer) observer->IncludeFailed(path, state.Position());
        if (tree) tree->Destroy();
        return;
    }
    if (!list.keepSiblings && tree->m_NextSibling) {
        // Only a base file's first key is merged; the rest can go now.
        tree->m_NextSibling->Destroy();
        // Cleared so that the merge, which walks the sibling links, does not step into freed
        // nodes.
        tree->m_NextSibling = nullptr;
    }
    if (list.tail)
        list.tail->m_NextSibling = tree;
    else
        list.head = tree;
    // An included file with keys A and B leaves the tail at B, so the next file's keys follow B
    // instead of cutting it off.
    list.tail = list.keepSiblings ? LastInChain(tree) : tree;
}

}  // namespace hx
