/*
 * Decides whether a nested file may be parsed, by comparing its path with those of the parses in
 * progress. Enter and Leave bracket each parse and work as a stack, and RefuseNested is the
 * question to ask before going one level deeper. Paths without dot segments are compared in place;
 * others are first split into resolved segments.
 */
#include "keyvalues/IncludeChain.h"

#include <cstring>

#include "keyvalues/CompareNoCase.h"

namespace hx {
namespace {

constexpr int kMaxSegments = 256;

// The starts point into the path that was split, so that text must outlive this table.
struct Segments {
    const char* start[kMaxSegments];
    int length[kMaxSegments];
    int count = 0;
    bool absolute = false;
    bool overflow = false;
};

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Splitting "a/./b/../c" stores a, skips the dot, stores b, drops it again at the two dots, and
// ends with a and c.
void Split(const char* path, Segments& out) {
    out.absolute = IsSeparator(path[0]);
    const char* p = path;
    while (*p) {
        while (IsSeparator(*p)) ++p;
        if (!*p) break;
        const char* s = p;
        while (*p && !IsSeparator(*p)) ++p;
        int length = static_cast<int>(p - s);
        if (length == 1 && s[0] == '.') continue;
        // Two dots stay as a segment when there is nothing before them to remove, or only another
        // such pair: "../../x" keeps three segments.
        if (length == 2 && s[0] == '.' && s[1] == '.' && out.count > 0 &&
            !(out.length[out.count - 1] == 2 && std::strncmp(out.start[out.count - 1], "..", 2) == 0)) {
            --out.count;
            continue;
        }
        if (out.count == kMaxSegments) {
            out.overflow = true;
            return;
        }
        out.start[out.count] = s;
        out.length[out.count] = length;
        ++out.count;
    }
}

// Whether a segment of path is "." or "..", the only ones that need
// resolving. Dots are rare in paths but for file extensions.
bool HasDotSegment(const char* path) {
    // Only a dot at the start of a segment counts, so "a.txt" passes as plain, and so does a
    // segment of three dots.
    for (const char* dot = std::strchr(path, '.'); dot; dot = std::strchr(dot + 1, '.')) {
        if (dot != path && !IsSeparator(dot[-1])) continue;
        const char* end = dot[1] == '.' ? dot + 2 : dot + 1;
        if (*end == '\0' || IsSeparator(*end)) return true;
    }
    return false;
}

// Two paths with nothing to resolve, segment by segment.
bool SamePlainPath(const char* a, const char* b) {
    if (IsSeparator(*a) != IsSeparator(*b)) return false;
    int segments = 0;
    for (;;) {
        while (IsSeparator(*a)) ++a;
        while (IsSeparator(*b)) ++b;
        // Separators were skipped just before, so "a/" and "a" end together and match.
        if (!*a || !*b) return !*a && !*b;
        // Past the segment table's room the paths only match byte for byte,
        // and these do not.
        if (++segments > kMaxSegments) return false;
        while (*a && !IsSeparator(*a) && *b && !IsSeparator(*b)) {
            if (FoldAsciiUpper(static_cast<unsigned char>(*a)) != FoldAsciiUpper(static_cast<unsigned char>(*b)))
                return false;
            ++a;
            ++b;
        }
        // One segment ended before the other, as with "ab" and "abc".
        if ((!*a || IsSeparator(*a)) != (!*b || IsSeparator(*b))) return false;
    }
}

}  // namespace

bool SameFilePath(const char* a, const char* b) {
    if (!a || !b) return false;
    // The same bytes are the same path.
    if (std::strcmp(a, b) == 0) return true;
    if (!HasDotSegment(a) && !HasDotSegment(b)) return SamePlainPath(a, b);
    Segments x, y;
    Split(a, x);
    Split(b, y);
    if (x.overflow || y.overflow) return std::strcmp(a, b) == 0;
    if (x.absolute != y.absolute || x.count != y.count) return false;
    for (int i = 0; i < x.count; ++i) {
        if (x.length[i] != y.length[i]) return false;
        for (int k = 0; k < x.length[i]; ++k)
            if (FoldAsciiUpper(static_cast<unsigned char>(x.start[i][k])) !=
                FoldAsciiUpper(static_cast<unsigned char>(y.start[i][k])))
                return false;
    }
    return true;
}

bool IncludeChain::Enter(const char* resourceName) {
    // Both counters are zero only for an outermost parse, so the include count runs on through all
    // nested ones.
    if (m_ActiveCount == 0 && m_Overflow == 0) m_IncludedFiles = 0;
    if (m_ActiveCount == kMaxNestedParses) {
        ++m_Overflow;
        return false;
    }
    // Only the pointer is kept, so the name must stay valid until the matching Leave.
    m_ActiveFiles[m_ActiveCount++] = resourceName ? resourceName : "";
    return true;
}

// A refused Enter has raised m_Overflow and so needs its Leave too. Those parses are the
// innermost, hence they are unwound before any stored name.
void IncludeChain::Leave() {
    if (m_Overflow > 0)
        --m_Overflow;
    else if (m_ActiveCount > 0)
        m_ActiveFiles[--m_ActiveCount] = nullptr;
}

bool IncludeChain::RefuseNested(const char* path) {
    if (m_ActiveCount + m_Overflow >= kMaxNestedParses) return true;
    if (m_IncludedFiles >= kMaxIncludedFilesPerLoad) return true;
    for (int i = 0; i < m_ActiveCount; ++i)
        if (SameFilePath(m_ActiveFiles[i], path)) return true;
    // Only an accepted file is counted; a refused one uses up none of the 1024.
    ++m_IncludedFiles;
    return false;
}

}  // namespace hx
