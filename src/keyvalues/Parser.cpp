// The key-values text parser: top-level keys, block bodies, and the
// "#include" and "#base" directives.
#include <cstdlib>
#include <cstring>

#include "hostlink/HostConsole.h"
#include "keyvalues/CompareNoCase.h"
#include "keyvalues/IncludeChain.h"
#include "keyvalues/KeyValues.h"
#include "keyvalues/ParseErrorContext.h"
#include "keyvalues/Tokenizer.h"
#include "keyvalues/ValueTokenType.h"

namespace hx {
namespace {

constexpr std::size_t kIncludePathSize = 512;

bool IsBare(const char* token, bool quoted, char c) {
    return !quoted && token[0] == c && token[1] == '\0';
}

// directive starts with '#', so most tokens are decided by their first byte.
bool IsDirective(const char* token, const char* directive) {
    return token[0] == '#' && CompareNoCase(token, directive) == 0;
}

KeyValues* LastInChain(KeyValues* node) {
    while (node->NextSibling()) node = node->NextSibling();
    return node;
}

}  // namespace

// Stores the token as the type ReadValueTokenType finds in it, or as text for types not listed.
// The caller takes false to mean that storage ran out.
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

// Parses the first top-level key into this node, renaming it, and links later ones as its
// siblings. Included and base trees wait in two lists until the whole text is read. The result is
// false when an error is on record or storage ran out, but nodes already read stay in the tree.
bool KeyValues::LoadFromBuffer(const char* resourceName, TextBuffer& buffer) {
    ParseErrorContext& context = g_ParseErrorContext;
    if (!resourceName) resourceName = "";
    context.m_FileName = resourceName;
    context.m_MaxIndex = 0;
    // An included file is parsed by a nested call that puts its own text in the shared record.
    // These copies bring the outer text back, so later positions refer to it again.
    const char* const outerTextName = context.m_TextName;
    const TextBuffer* const outerText = context.m_Text;
    context.m_TextName = resourceName;
    context.m_Text = &buffer;
    EnterParse(resourceName);

    ParseCursor cursor{this, &buffer};
    KeyValues* current = this;
    KeyValues* previous = nullptr;
    KeyValuesTreeList included{true};
    KeyValuesTreeList bases{false};

    do {
        bool quoted = false;
        const char* token = cursor.ReadToken(quoted);
        // A quoted name without its closing quote sets the end flag and is dropped here. A quoted
        // empty name passes and makes a key, though inside a block it is an error.
        if (buffer.EndReached() || !token || (!quoted && token[0] == '\0')) break;

        if (IsDirective(token, "#include") || IsDirective(token, "#base")) {
            bool isInclude = IsDirective(token, "#include");
            bool fileQuoted = false;
            const char* file = cursor.ReadToken(fileQuoted);
            if (file && file[0])
                ParseIncludedKeys(resourceName, file, isInclude ? included : bases);
            else
                ReportParseError(isInclude ? "#include is NULL " : "#base is NULL ");
            // A directive ahead of the first key leaves current at this node, so that key is still
            // parsed into it.
            continue;
        }

        if (!current) {
            current = new KeyValues(token);
            if (!current) {
                cursor.outOfMemory = true;
                break;
            }
            current->m_UsesEscapes = m_UsesEscapes;
            // previous is set by now: current becomes null only at the foot of the loop, after
            // previous was assigned.
            previous->m_NextSibling = current;
        }
        if (current == this) Rename(token);
        if (context.m_Observer) context.m_Observer->NodeRead(*current, context.Position());
        bool braceQuoted = false;
        const char* brace = cursor.ReadToken(braceQuoted);
        if (brace && IsBare(brace, braceQuoted, '{'))
            current->RecursiveLoadFromBuffer(resourceName, cursor);
        else
            ReportParseError("LoadFromBuffer: missing {");
        if (cursor.outOfMemory) break;
        previous = current;
        current = nullptr;
    } while (!buffer.EndReached());

    // Top-level keys of included files follow this file's own.
    if (included.head) LastInChain(this)->m_NextSibling = included.head;
    // Base files only add keys this file lacks.
    for (KeyValues* base = bases.head; base; base = base->m_NextSibling) MergeMissing(base);
    if (bases.head) bases.head->Destroy();

    LeaveParse();
    context.m_TextName = outerTextName;
    context.m_Text = outerText;
    bool result = !context.m_Reported && !cursor.outOfMemory;
    context.m_FileName = "";
    context.m_MaxIndex = 0;
    context.m_Reported = false;
    return result;
}

// Reads a block's body, from after its { through the matching }, adding its keys as children of
// this node. Running out of storage sets cursor.outOfMemory, which unwinds the callers; another
// error ends only this block, and the caller reads on from where the text stands.
void KeyValues::RecursiveLoadFromBuffer(const char* resourceName, ParseCursor& cursor) {
    ParseErrorContext& context = g_ParseErrorContext;
    int index = context.Push(ExactNameSymbol());
    // Block 51 gets index 2 * 50 = 100 and is let in; block 52 gets 102 and is refused, with just
    // its one entry to pop. Blocks of included files count too, since m_Depth runs on across
    // nested parses.
    if (index > BlockEntryIndex(kMaxBlockDepth)) {
        ReportParseError("RecursiveLoadFromBuffer:  recursion overflow");
        context.Pop(1);
        return;
    }
    // Holds the key being read and stays blank until there is one. From here on, each exit must
    // pop two entries.
    const int keyEntry = context.Push(InvalidKeySymbol);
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
        if (IsDirective(token, "#include") || IsDirective(token, "#base")) {
            bool isInclude = IsDirective(token, "#include");
            bool fileQuoted = false;
            const char* file = cursor.ReadToken(fileQuoted);
            if (!file || !file[0]) {
                ReportParseError(isInclude ? "#include is NULL " : "#base is NULL ");
            } else {
                KeyValuesTreeList list{isInclude};
                ParseIncludedKeys(resourceName, file, list);
                // A file that did not load leaves list.head null, and then neither branch changes
                // the children.
                if (isInclude) {
                    // The included top-level keys become sub-keys, after those read so far.
                    if (KeyValues* end = LastChild())
                        end->m_NextSibling = list.head;
                    else
                        m_FirstChild = list.head;
                } else {
                    for (KeyValues* base = list.head; base; base = base->m_NextSibling)
                        MergeMissing(base);
                    if (list.head) list.head->Destroy();
                }
                // Either directive may have added children, so the last one has to be found again.
                last = LastChild();
            }
        } else {
            // The token sits in the shared buffer that the next ReadToken overwrites, so the node
            // must be made before the value is read.
            KeyValues* key = AppendChildAfter(token, cursor.tokenLength, last);
            if (!key) {
                cursor.outOfMemory = true;
                context.Pop(2);
                return;
            }
            last = key;
            context.Set(keyEntry, key->ExactNameSymbol());
            if (context.m_Observer) context.m_Observer->NodeRead(*key, context.Position());

            bool valueQuoted = false;
            const char* value = cursor.ReadToken(valueQuoted);
            // The equals sign is optional: key = 5, key 5 and key = { are all accepted, while a
            // quoted "=" is itself the value.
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
                // The nested block pushes this key's name as its own entry; left here as well, it
                // would appear twice in an error's key path.
                context.Set(keyEntry, InvalidKeySymbol);
                key->RecursiveLoadFromBuffer(resourceName, cursor);
                if (cursor.outOfMemory) {
                    context.Pop(2);
                    return;
                }
            } else if (!context.m_NamesOnly && !key->StoreParsedValue(value, cursor.tokenLength)) {
                cursor.outOfMemory = true;
                context.Pop(2);
                return;
            }
        }
        token = cursor.ReadToken(quoted);
        if (!token) error = "RecursiveLoadFromBuffer:  got EOF instead of keyname";
    }
    // Reached only with error set, since a closing brace returns from inside the loop.
    ReportParseError(error);
    context.Pop(2);
}

// Loads one file into a fresh tree and hands it to the list. A file that cannot be loaded is
// printed and passed to the observer, but the list stays as it was and m_Reported is not set here.
void KeyValues::ParseIncludedKeys(const char* resourceName, const char* fileName,
                                  KeyValuesTreeList& list) {
    // The included file is read relative to the directory of the file that
    // names it.
    char path[kIncludePathSize];
    std::size_t length = 0;
    // For "cfg/main.txt" naming "b.txt", 12 bytes are copied, length falls back to 4, just after
    // the slash, and the result is "cfg/b.txt". Without a slash it falls to 0 and the name stands
    // alone. Paths are cut at 511 bytes.
    if (resourceName) {
        while (length < kIncludePathSize - 1 && resourceName[length]) {
            path[length] = resourceName[length];
            ++length;
        }
    }
    while (length > 0 && path[length - 1] != '/' && path[length - 1] != '\\') --length;
    for (const char* p = fileName; *p && length < kIncludePathSize - 1; ++p) path[length++] = *p;
    path[length] = '\0';

    KeyValues* tree = new KeyValues(path);
    bool loaded = false;
    if (tree) {
        // Set before the load, because the flag of a parse's root node decides how its quoted
        // tokens are decoded.
        tree->m_UsesEscapes = m_UsesEscapes;
        // A file already being parsed in this chain would include itself
        // without end: it counts as a file that could not be loaded.
        loaded = !RefuseNestedParse(path) && tree->LoadFile(path);
    }
    if (!loaded) {
        ConsolePrintAlt("KeyValues::ParseIncludedKeys: Couldn't load included keyvalue file %s\n", path);
        ParseErrorContext& context = g_ParseErrorContext;
        if (context.m_Observer) context.m_Observer->IncludeFailed(path, context.Position());
        if (tree) tree->Destroy();
        return;
    }
    if (!list.keepSiblings && tree->m_NextSibling) {
        // Only a base file's first key is merged; the rest can go now.
        tree->m_NextSibling->Destroy();
        // The same link chains one base tree to the next in the list, so it must not keep pointing
        // at the destroyed siblings.
        tree->m_NextSibling = nullptr;
    }
    if (list.tail)
        list.tail->m_NextSibling = tree;
    else
        list.head = tree;
    // An included tree may bring several top-level keys, so the tail is the last of them; a base
    // tree is a single node by now.
    list.tail = list.keepSiblings ? LastInChain(tree) : tree;
}

}  // namespace hx
