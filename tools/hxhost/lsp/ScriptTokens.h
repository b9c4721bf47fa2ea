// The tokens of a key-values text with where they are, for what an editor
// needs (spans, outline, folds, the word under the cursor). Loading and its
// problems stay with the library's own parser.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace hxlsp {

struct Token {
    enum class Kind { String, Open, Close, Directive } kind = Kind::String;
    std::string text;         // quotes removed; a directive with its '#'
    bool quoted = false;
    std::size_t begin = 0, end = 0;  // bytes, the quotes included
};

std::vector<Token> Tokenize(const std::string& text);

// A key and what it holds, as nested in the text.
struct Node {
    const Token* key = nullptr;
    const Token* value = nullptr;                 // a plain value
    const Token* open = nullptr, *close = nullptr;  // a block (close may be null: not closed)
    std::vector<Node> children;
    const Token* directiveTarget = nullptr;       // #include / #base: the path token
};

std::vector<Node> Nest(const std::vector<Token>& tokens);

// The token containing byte (or ending at it); nullptr when none.
const Token* TokenAt(const std::vector<Token>& tokens, std::size_t byte);

}  // namespace hxlsp
